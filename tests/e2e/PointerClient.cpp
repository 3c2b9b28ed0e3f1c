// Talking to a pointer client.
#include "PointerClient.h"

#include "VelmoraApp.h"
#include "support/StopProcess.h"
#include "support/Wait.h"

namespace velmora::test {

PointerClient::~PointerClient()
{
    stopProcess(process_);
}

QString PointerClient::start(const SessionUser &user, const QProcessEnvironment &env, const QString &client, int width,
                             int height)
{
    user.prepare(process_, env);
    // A copy in the user's home: the build tree may lie in a folder that user cannot enter.
    process_.start(user.give(VelmoraApp::buildDir() + QStringLiteral("/tests/") + client), {QString::number(width), QString::number(height)});
    // A client may wait up to a minute for its compositor's interface on a loaded machine.
    const bool ready = process_.waitForStarted(5000) &&
                       spinUntil([this] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, 70000) &&
                       process_.readLine().trimmed() == "ready";
    if (ready)
        return {};
    const QString state = process_.state() == QProcess::NotRunning
                              ? QStringLiteral("it ended with %1").arg(process_.exitCode())
                              : QStringLiteral("it is still waiting");
    return client + QStringLiteral(" did not start (") + state + QStringLiteral("): ") +
           QString::fromUtf8(process_.readAllStandardError());
}

void PointerClient::stop()
{
    stopProcess(process_);
}

bool PointerClient::command(const QByteArray &line)
{
    if (process_.state() != QProcess::Running)
        return false;
    process_.write(line + '\n');
    if (!spinUntil([this] { return process_.canReadLine(); }, 3000))
        return false;
    return process_.readLine().trimmed() == "ok";
}

} // namespace velmora::test
