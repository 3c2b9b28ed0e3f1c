// The settings daemon's media keys over a real private bus, against a fake GNOME daemon: found
// only when it runs, asked for the keys on start, each of the daemon's key names turned into the
// media key's code as one press and release, and the keys given back on stop.
#include <gtest/gtest.h>

#include "platform/linux/SettingsDaemonMediaKeyTap.h"
#include "support/FakeSettingsDaemon.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora;
using velmora::test::spinFor;
using velmora::test::spinUntil;

TEST(SettingsDaemonMediaKeyTap, FoundOnlyWhileADaemonHoldsTheKeys)
{
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    const QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("tap-find"));
    EXPECT_FALSE(SettingsDaemonMediaKeyTap::find(client));
    {
        test::FakeSettingsDaemon daemon(bus.address());
        ASSERT_TRUE(daemon.registered());
        const auto service = SettingsDaemonMediaKeyTap::find(client);
        ASSERT_TRUE(service);
        EXPECT_EQ(service->name, QStringLiteral("org.gnome.SettingsDaemon.MediaKeys"));
        EXPECT_EQ(service->path, QStringLiteral("/org/gnome/SettingsDaemon/MediaKeys"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("tap-find"));
}

TEST(SettingsDaemonMediaKeyTap, GrabsTurnsSignalsIntoKeysAndReleases)
{
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    test::FakeSettingsDaemon daemon(bus.address());
    ASSERT_TRUE(daemon.registered());
    const QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("tap-keys"));
    auto tap = std::make_unique<SettingsDaemonMediaKeyTap>(client, *SettingsDaemonMediaKeyTap::find(client));

    QList<MediaKeyGate::Event> events;
    ASSERT_TRUE(tap->start([&](const MediaKeyGate::Event &e) { events << e; }));
    EXPECT_TRUE(tap->isListening());
    ASSERT_TRUE(spinUntil([&] { return daemon.calls.contains(QStringLiteral("GrabMediaPlayerKeys(Velmora, 0)")); }));

    const struct {
        const char *key;
        int code; // 0: not a media key, nothing delivered
    } rows[] = {
        {"Play", 16}, {"Pause", 16}, {"Next", 17}, {"Previous", 18}, {"FastForward", 19}, {"Rewind", 20},
        {"Stop", 0},  {"Repeat", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key);
        events.clear();
        daemon.press(QStringLiteral("Velmora"), QLatin1String(row.key));
        if (row.code == 0) {
            spinFor(300);
            EXPECT_TRUE(events.isEmpty());
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return events.size() == 2; }, 3000));
        EXPECT_EQ(events[0].code, row.code);
        EXPECT_TRUE(events[0].down);
        EXPECT_FALSE(events[0].repeat);
        EXPECT_EQ(events[1].code, row.code);
        EXPECT_FALSE(events[1].down);
    }

    // Keys for another application are not ours.
    events.clear();
    daemon.press(QStringLiteral("Rhythmbox"), QStringLiteral("Play"));
    spinFor(300);
    EXPECT_TRUE(events.isEmpty());

    // Stopped: the keys go back and later signals reach no one.
    tap->stop();
    EXPECT_FALSE(tap->isListening());
    EXPECT_TRUE(spinUntil([&] { return daemon.calls.contains(QStringLiteral("ReleaseMediaPlayerKeys(Velmora)")); }));
    daemon.press(QStringLiteral("Velmora"), QStringLiteral("Play"));
    spinFor(300);
    EXPECT_TRUE(events.isEmpty());

    tap.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("tap-keys"));
}
