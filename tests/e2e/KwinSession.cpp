// Starting kwin_wayland in its virtual mode.
#include "KwinSession.h"

#include <QFile>

#include "support/StopProcess.h"
#include "support/Wait.h"

namespace velmora::test {

namespace {
// Names the socket kwin creates, the file the constructor waits for and the clients'
// WAYLAND_DISPLAY; all three must agree.
const QString socketName = QStringLiteral("velmora-kwin");
} // namespace

// Returns with failure_ set at the first step that fails. The user is kept by reference and must
// outlive the session.
KwinSession::KwinSession(const SessionUser &user) : user_(user)
{
    if (!user.failure().isEmpty()) {
        failure_ = user.failure();
        return;
    }
    user.prepare(kwin_, user.environment());
    kwin_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&kwin_, &QProcess::readyRead, &kwin_, [this] { log_ += QString::fromUtf8(kwin_.readAll()); });
    kwin_.start(user.give(QStringLiteral("/usr/bin/kwin_wayland")),
                {QStringLiteral("--virtual"), QStringLiteral("--width"), QStringLiteral("1920"), QStringLiteral("--height"),
                 QStringLiteral("1080"), QStringLiteral("--socket"), socketName});
    if (!kwin_.waitForStarted(5000)) {
        failure_ = QStringLiteral("kwin_wayland did not start: ") + kwin_.errorString();
        return;
    }
    const QString socket = user.runtimeDir() + QLatin1Char('/') + socketName;
    // Waiting also ends when kwin exits, so the state is checked again: a socket left by a dead
    // kwin is no success.
    if (!spinUntil([&] { return QFile::exists(socket) || kwin_.state() == QProcess::NotRunning; }, 20000) ||
        kwin_.state() == QProcess::NotRunning)
        failure_ = QStringLiteral("kwin_wayland made no socket: ") + log_.right(3000);
}

KwinSession::~KwinSession()
{
    QList<QProcess *> all;
    for (const auto &p : started_)
        all << p.get();
    // Last in the list, so the clients stop while their compositor still runs.
    all << &kwin_;
    for (QProcess *p : all)
        stopProcess(*p);
}

bool KwinSession::start(const QString &commandLine)
{
    QProcessEnvironment env = user_.environment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socketName);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    // A process is kept in started_ for the destructor to stop; a null one is reported as false
    // and not recorded.
    const auto process = user_.startShell(commandLine, env);
    if (process)
        started_ << process;
    return process != nullptr;
}

} // namespace velmora::test
