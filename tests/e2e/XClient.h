// A long-running X client for one test (a window manager, an ordinary window), started on a given
// display and stopped by its pid.
#pragma once
#include <QProcess>
#include <memory>
#include <QString>
#include <QStringList>

namespace velmora::test {

class XSession;

class XClient {
public:
    XClient(const QString &display, const QString &program, const QStringList &args);
    ~XClient(); // terminates exactly this process, then kills it if it lingers
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;
    bool running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

// openbox managing the session's display; true once it has announced itself (EWMH check window).
bool startOpenbox(const XSession &x, std::unique_ptr<XClient> &openbox);

} // namespace velmora::test
