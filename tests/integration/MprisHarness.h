// Quillfeed run through /usr/bin/perl for the Now Playing tests (the players come from
// support/MpvPlayer.h). Everything started here is stopped by its own pid.
#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

#include "support/MpvPlayer.h"

namespace velmora::test {

QString quillfeedPath();

// Quillfeed's np_stream inside /usr/bin/perl, its lines collected as they come.
class StreamRun {
public:
    StreamRun();
    ~StreamRun();
    // The next line not yet taken, parsed; an empty object on time-out.
    QJsonObject next(int timeoutMs = 10000);
    QByteArray nextRaw(int timeoutMs = 10000);
    QProcess &process() { return process_; }

private:
    QProcess process_;
    QByteArray pending_;
};

// Runs np_command with NP_CMD (and NP_ARG when given) and waits for its exit status.
int runCommand(const QString &command, const QString &arg = {});

} // namespace velmora::test
