// Starting and stopping X clients by pid.
#include "XClient.h"

#include <QProcessEnvironment>

#include "XSession.h"
#include "support/Wait.h"

namespace velmora::test {

XClient::XClient(const QString &display, const QString &program, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, args);
    process_.waitForStarted(5000);
}

XClient::~XClient()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(5000);
}

bool startOpenbox(const XSession &x, std::unique_ptr<XClient> &openbox)
{
    openbox = std::make_unique<XClient>(x.display(), QStringLiteral("openbox"), QStringList{QStringLiteral("--sm-disable")});
    return spinUntil([&] {
        return openbox->running() &&
               x.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                   .contains(QStringLiteral("window id #"));
    }, 10000);
}

} // namespace velmora::test
