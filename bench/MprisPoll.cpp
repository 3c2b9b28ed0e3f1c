// CPU the app spends on one poll, in this process (all its threads, Qt's D-Bus thread included):
// today's poll, where only the system's Now Playing line is merged, beside a poll that also reads
// one and five MPRIS players over the session bus. The players are fake ones served by a child
// process of this program, so their own work is not counted. Prints figures; never fails on a time.
// Usage: velmora_bench_mpris_poll [polls, default 20]   (needs DBUS_SESSION_BUS_ADDRESS: bench/mpris_poll.sh)
//        velmora_bench_mpris_poll --serve N  (serves N fake players until killed)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QTimer>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "base/Clock.h"
#include "platform/linux/QtMprisService.h"
#include "sources/MediaSources.h"
#include "support/FakeMprisPlayer.h"

using namespace velmora;

namespace {
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Services that answer every read with nothing: today's poll, before players were read.
struct NoPlayers : MprisService {
    void read(std::function<void(QList<MprisReading>)> done) override { done({}); }
    void call(const QString &, const QString &) override {}
    void setPosition(const QString &, double) override {}
};

int serve(int count)
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    std::vector<std::unique_ptr<test::FakeMprisPlayer>> players;
    for (int i = 0; i < count; ++i) {
        players.push_back(std::make_unique<test::FakeMprisPlayer>(address, QStringLiteral("bench%1").arg(i)));
        players.back()->desktopEntry = QStringLiteral("bench%1").arg(i);
    }
    return QCoreApplication::exec();
}

// Microseconds of CPU per poll over `polls` polls of `sources`, one a second as while the panel
// is open (the players' quiet refresh comes every fifth poll or so).
double measure(MediaSources &sources, int polls)
{
    const auto once = [&] {
        bool done = false;
        QEventLoop second;
        QTimer::singleShot(1000, &second, &QEventLoop::quit);
        sources.fetch([&](PlayerState) { done = true; });
        second.exec(); // sleeps between events
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    for (int i = 0; i < 2; ++i)
        once(); // warm: connections, identities
    const double before = cpuSeconds();
    for (int i = 0; i < polls; ++i)
        once();
    return (cpuSeconds() - before) / polls * 1e6;
}

MediaSources *sourcesWith(std::shared_ptr<MprisService> service)
{
    MediaSources::Readers readers;
    SystemNowPlaying::Options noQuillfeed;
    noQuillfeed.libraryPath = QString(); // the perl process is not the app's CPU
    readers.system = new SystemNowPlaying(noQuillfeed);
    readers.players = new MprisPlayers(std::move(service));
    return new MediaSources(readers, Clock::system());
}

double pollWithPlayers(int count, int polls)
{
    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), QString::number(count)});
    auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("bench-reader"));
    for (int i = 0; i < 100; ++i) { // until the last player is on the bus
        if (bus.interface()->isServiceRegistered(QStringLiteral("org.mpris.MediaPlayer2.bench%1").arg(count - 1)))
            break;
        QThread::msleep(50);
    }
    std::unique_ptr<MediaSources> sources(sourcesWith(std::make_shared<QtMprisService>(bus)));
    const double us = measure(*sources, polls);
    if (sources->allTracks().size() != count)
        std::printf("(warning: %lld of %d players listed)\n", qlonglong(sources->allTracks().size()), count);
    server.kill();
    server.waitForFinished();
    return us;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VelmoraBench"));
    if (argc == 3 && QByteArray(argv[1]) == "--serve")
        return serve(QByteArray(argv[2]).toInt());
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "no session bus: run bench/mpris_poll.sh\n");
        return 1;
    }
    const int polls = argc > 1 ? QByteArray(argv[1]).toInt() : 20;

    std::unique_ptr<MediaSources> today(sourcesWith(std::make_shared<NoPlayers>()));
    const double base = measure(*today, polls);
    std::printf("CPU per poll over %d polls 1 s apart (this process, all threads)\n", polls);
    std::printf("%-40s %8.0f us\n", "today: the Now Playing line only", base);
    for (int count : {1, 5}) {
        const double us = pollWithPlayers(count, polls);
        std::printf("%-40s %8.0f us  (+%.0f us)\n", qPrintable(QStringLiteral("with %1 MPRIS player%2 read").arg(count).arg(count > 1 ? "s" : "")),
                    us, us - base);
    }
    return 0;
}
