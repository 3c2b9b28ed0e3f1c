// The desktop's animation settings read from the real stores: KDE's kdeglobals and GTK's
// settings.ini in a private config folder, and GNOME's enable-animations through the real
// gsettings and dconf (its service started on demand on a private bus, stopped by its pid).
// What changes while the reader runs is read again.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

#include "platform/linux/DesktopMotion.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora;
using velmora::test::spinUntil;

namespace {

// Runs a DesktopMotion reader against settings kept in a temporary config folder and collects what
// it reports. SetUp redirects XDG_CONFIG_HOME before the bus starts, because processes inherit the
// environment as it is when they are started. A test then writes files or runs gsettings, calls
// startReader once and judges the newest entry of readings. TearDown ends the reader, the dconf
// service and the bus in that order, then puts the variable back.
const QString dconfName = QStringLiteral("ca.desrt.dconf");

// A config folder of its own, which the reader, gsettings and the dconf service started on the
// private bus all use.
class DesktopMotionStores : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        bus = std::make_unique<test::PrivateBus>(); // its services inherit the folder
        ASSERT_FALSE(bus->address().isEmpty());
    }
    void TearDown() override
    {
        // The reader ends first, while the bus and the folder it reads from still exist.
        reader.reset();
        // The dconf service that gsettings started on the bus, by its pid.
        QDBusConnection connection = QDBusConnection::connectToBus(bus->address(), QStringLiteral("motion-test"));
        // The interface is null when the connection failed, and then there is no bus to ask for a
        // pid.
        if (connection.interface()) {
            const QDBusReply<uint> pid = connection.interface()->servicePid(dconfName);
            // The reply is an error when nobody owns the dconf name. Its value would then be 0,
            // and kill with pid 0 signals the whole process group, the test included.
            if (pid.isValid())
                ::kill(pid_t(pid.value()), SIGTERM);
        }
        // connectToBus hands back an existing connection when the name is already in use, so the
        // name must be freed for the next test, which has another bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("motion-test"));
        bus.reset();
        qputenv("XDG_CONFIG_HOME", previousConfig_);
    }

    void write(const QString &name, const QByteArray &text)
    {
        const QString path = config.filePath(name);
        // Creates a missing parent such as gtk-4.0 and succeeds without change when it is already
        // there.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Truncating rewrites the same file instead of putting a new one in its place, which is
        // the kind of change the "written in place" step needs. The text reaches the disk when the
        // file closes at the end of the method.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // `gsettings set|reset org.gnome.desktop.interface enable-animations [value]`.
    static bool gsettings(const QStringList &arguments)
    {
        // The child inherits XDG_CONFIG_HOME and so works on the private folder. A program that
        // cannot start, or that needs more than 15 s, counts as a failure just like a non-zero
        // exit code.
        QProcess process;
        process.start(QStringLiteral("gsettings"), arguments);
        return process.waitForFinished(15000) && process.exitCode() == 0;
    }

    // Connects before it starts the reader, so the first reading cannot be missed, and waits until
    // one has arrived. Afterwards readings.back() is valid for the test.
    void startReader()
    {
        DesktopMotion::Places places;
        places.configHome = config.path();
        reader = std::make_unique<DesktopMotion>(places);
        QObject::connect(reader.get(), &MotionPreference::read, [this](const MotionFacts &facts) { readings.push_back(facts); });
        reader->start();
        ASSERT_TRUE(spinUntil([this] { return !readings.empty(); }, 10000)) << "no reading at start";
    }

    // Waits for a reading that satisfies `wanted`.
    bool readUntil(const std::function<bool(const MotionFacts &)> &wanted)
    {
        // Only the newest reading is judged, so readings taken halfway through a change are passed
        // over until one fits or 10 s are over.
        return spinUntil([&] { return !readings.empty() && wanted(readings.back()); }, 10000);
    }

    QTemporaryDir config;
    std::unique_ptr<test::PrivateBus> bus;
    std::unique_ptr<DesktopMotion> reader;
    std::vector<MotionFacts> readings;

private:
    QByteArray previousConfig_;
};

} // namespace

// The stores get differing values, and the two GTK files opposite ones written in two spellings, 0
// and true. A reader that mixes up the files or understands one spelling only fails the
// comparison.
TEST_F(DesktopMotionStores, EachDesktopsSettingIsReadAtStart)
{
    write(QStringLiteral("kdeglobals"), "[General]\nColorScheme=BreezeDark\n\n[KDE]\nAnimationDurationFactor=0\n");
    write(QStringLiteral("gtk-3.0/settings.ini"), "[Settings]\ngtk-enable-animations=0\n");
    write(QStringLiteral("gtk-4.0/settings.ini"), "[Settings]\ngtk-enable-animations=true\n");
    ASSERT_TRUE(gsettings({QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                           QStringLiteral("enable-animations"), QStringLiteral("false")}));
    ASSERT_TRUE(QFile::exists(config.filePath(QStringLiteral("dconf/user")))) << "dconf wrote its database here";
    startReader();
    MotionFacts expected;
    expected.gnomeAnimations = false;
    expected.kdeDurationFactor = 0;
    expected.gtk3Animations = false;
    expected.gtk4Animations = true;
    EXPECT_EQ(readings.back(), expected);
}

// Starts with an empty config folder and applies one change at a time to a single running reader.
// The order matters: the second step rewrites the file the first one created, and the last resets
// what the fourth one set.
TEST_F(DesktopMotionStores, ChangesWhileRunningAreReadAgain)
{
    startReader();
    EXPECT_EQ(readings.back().gnomeAnimations, true) << "GNOME's default";
    EXPECT_FALSE(readings.back().kdeDurationFactor);
    EXPECT_FALSE(motionDecision(readings.back()).reduced);

    // One change and the reading it must lead to; what names the step in a failure message.
    // GNOME's true is waited for only after the step before it has made it false, so the reading
    // from the start cannot satisfy it.
    struct Step {
        const char *what;
        std::function<void()> change;
        std::function<bool(const MotionFacts &)> seen;
    } steps[] = {
        {"KDE's factor set to 0 (a new file)",
         [&] { write(QStringLiteral("kdeglobals"), "[KDE]\nAnimationDurationFactor=0\n"); },
         [](const MotionFacts &f) { return f.kdeDurationFactor == 0.0; }},
        {"KDE's factor back to 1 (written in place)",
         [&] { write(QStringLiteral("kdeglobals"), "[KDE]\nAnimationDurationFactor=1\n"); },
         [](const MotionFacts &f) { return f.kdeDurationFactor == 1.0; }},
        {"GTK 4 switched off (a new folder)",
         [&] { write(QStringLiteral("gtk-4.0/settings.ini"), "[Settings]\ngtk-enable-animations=0\n"); },
         [](const MotionFacts &f) { return f.gtk4Animations == false; }},
        {"GNOME switched off through dconf",
         [] { gsettings({QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), QStringLiteral("false")}); },
         [](const MotionFacts &f) { return f.gnomeAnimations == false; }},
        {"GNOME back to its default",
         [] { gsettings({QStringLiteral("reset"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")}); },
         [](const MotionFacts &f) { return f.gnomeAnimations == true; }},
    };
    for (const Step &s : steps) {
        s.change();
        EXPECT_TRUE(readUntil(s.seen)) << s.what;
    }
    EXPECT_EQ(readings.back().kdeDurationFactor, 1.0) << "what did not change is still known";
    EXPECT_EQ(readings.back().gtk4Animations, false);
}
