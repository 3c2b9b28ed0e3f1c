// One Velmora per user session (per display): the first start claims the session and listens;
// a second start asks the first to show its settings window and ends without starting anything.
#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace velmora {

class SessionInstance : public QObject {
public:
    ~SessionInstance() override;

    // Claims the session for this process. When another Velmora already runs in it, asks that
    // one to show its settings window and returns none, with `exitStatus` 0 when it answered
    // and 1 when it did not. Needs the application object; runs before anything else starts.
    static std::unique_ptr<SessionInstance> claim(int &exitStatus);

    // The running Velmora was opened again.
    std::function<void()> onReopen;

    // The session's name: the display, made safe for a file name ("velmora-_0" for ":0").
    static QString sessionKey();

private:
    SessionInstance() = default;
    void accept();

    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};

} // namespace velmora
