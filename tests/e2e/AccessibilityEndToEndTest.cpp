// The open panel as a screen reader reads it, end to end: the accessibility bus switched on as
// Orca does, the app under a private X server with a real mpv, and the panel read and worked
// through AT-SPI by python3-pyatspi (tests/e2e/atspi_panel.py): every shown button is named, the
// title, artist and times are readable, the seek bar is a slider in seconds that seeks mpv,
// "Pause" pressed through its action pauses mpv, and a new track is announced by name.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "VelmoraApp.h"
#include "XSession.h"
#include "support/AccessibilityBus.h"
#include "support/MpvPlayer.h"
#include "support/PrivateBus.h"
#include "support/StopProcess.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {

QString script() { return qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/tests/e2e/atspi_panel.py"); }

// The AT-SPI client, started on the test's session bus (it finds the accessibility bus there).
void startClient(QProcess &client, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    client.setProcessEnvironment(env);
    client.start(QStringLiteral("/usr/bin/python3"), QStringList{script()} + arguments);
}

// Runs one command of the client; its standard output, or empty when it failed.
QString client(const QStringList &arguments)
{
    QProcess process;
    startClient(process, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        stopProcess(process);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct Node {
    QString role, name, text;
    bool showing = false;
    std::optional<double> value, minimum, maximum;
};

QList<Node> nodes(const QString &lines)
{
    QList<Node> all;
    for (const QString &line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        Node n;
        n.role = o[QStringLiteral("role")].toString();
        n.name = o[QStringLiteral("name")].toString();
        n.text = o[QStringLiteral("text")].toString();
        n.showing = o[QStringLiteral("showing")].toBool();
        if (o.contains(QStringLiteral("value"))) {
            n.value = o[QStringLiteral("value")].toDouble();
            n.minimum = o[QStringLiteral("min")].toDouble();
            n.maximum = o[QStringLiteral("max")].toDouble();
        }
        all << n;
    }
    return all;
}

QList<Node> tree() { return nodes(client({QStringLiteral("tree")})); }

std::optional<Node> shown(const QList<Node> &all, const QString &role, const QRegularExpression &name)
{
    for (const Node &n : all)
        if (n.showing && n.role == role && name.match(n.name).hasMatch())
            return n;
    return std::nullopt;
}

QRegularExpression exactly(const QString &name) { return QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(name))); }

} // namespace

TEST(AccessibilityEndToEnd, AScreenReaderReadsThePanelAndWorksMpvThroughIt)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    AccessibilityBus a11y;
    ASSERT_FALSE(a11y.address().isEmpty()) << "the accessibility bus did not start";
    XSession x{1512, 982};
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    x.movePointer(100, 500);
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";

    VelmoraApp app;
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}})) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 1; }, 20000)) << app.logText().toStdString();

    QList<Node> all;
    ASSERT_TRUE(spinUntil([&] { return shown(all = tree(), QStringLiteral("label"), exactly(QStringLiteral("Tone One"))).has_value(); }, 20000))
        << "the title is not readable";
    for (const Node &n : std::as_const(all)) {
        if (!n.showing)
            continue;
        if (n.role == QLatin1String("push button") || n.role == QLatin1String("page tab")) {
            EXPECT_FALSE(n.name.isEmpty()) << "a " << n.role.toStdString() << " without a name";
        }
        EXPECT_FALSE(n.role == QLatin1String("filler") && n.name.isEmpty()) << "an unnamed filler";
    }
    struct Row {
        const char *what, *role, *name;
    } rows[] = {
        {"previous", "push button", "Previous"},
        {"play/pause while playing", "push button", "Pause"},
        {"next", "push button", "Next"},
        {"settings", "push button", "Settings"},
        {"pill switch", "push button", "Hide the song around the notch"},
        {"title", "label", "Tone One"},
        {"artist and album", "label", "Ann · Test Tones( · .+)?"},
        {"elapsed", "label", "\\d+:\\d\\d"},
        {"remaining", "label", "-\\d+:\\d\\d"},
        {"mpv's tab", "page tab", ".+, playing"},
        {"seek bar", "slider", "Position"},
    };
    for (const Row &r : rows)
        EXPECT_TRUE(shown(all, QString::fromUtf8(r.role), QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(r.name)))))
            << r.what;
    const std::optional<Node> slider = shown(all, QStringLiteral("slider"), exactly(QStringLiteral("Position")));
    ASSERT_TRUE(slider && slider->value);
    EXPECT_EQ(*slider->minimum, 0);
    EXPECT_EQ(*slider->maximum, 120) << "the range is the track's length in seconds";
    EXPECT_GE(*slider->value, 0);
    EXPECT_LE(*slider->value, 120);
    const std::optional<Node> title = shown(all, QStringLiteral("label"), exactly(QStringLiteral("Tone One")));
    EXPECT_EQ(title->text, QStringLiteral("Tone One")) << "the title's text";

    // Setting the slider seeks mpv.
    EXPECT_EQ(client({QStringLiteral("set-value"), QStringLiteral("Position"), QStringLiteral("60")}).trimmed(), QStringLiteral("set"));
    EXPECT_TRUE(spinUntil([&] { return std::abs(mpv.position() - 60) < 5; }, 5000)) << "mpv is at " << mpv.position();

    // "Pause" pressed through its action pauses mpv; the button is then named "Play".
    EXPECT_EQ(client({QStringLiteral("press"), QStringLiteral("Pause")}).trimmed(), QStringLiteral("pressed"));
    EXPECT_TRUE(spinUntil([&] { return mpv.status() == QLatin1String("Paused"); }, 5000)) << mpv.status().toStdString();
    EXPECT_TRUE(spinUntil([&] { return shown(tree(), QStringLiteral("push button"), exactly(QStringLiteral("Play"))).has_value(); }, 10000));

    // A new track is announced: the title's and the pill's names change.
    QProcess watcher;
    startClient(watcher, {QStringLiteral("names"), QStringLiteral("8")});
    ASSERT_TRUE(spinUntil([&] { return watcher.canReadLine() || watcher.state() == QProcess::NotRunning; }, 15000));
    ASSERT_EQ(watcher.readLine().trimmed(), "ready");
    spinFor(1500); // the app hears of the new listener
    playerctl({QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("next")});
    spinUntil([&] { return watcher.state() == QProcess::NotRunning; }, 20000);
    stopProcess(watcher);
    const QList<Node> changes = nodes(QString::fromUtf8(watcher.readAllStandardOutput()));
    const auto announced = [&](const QString &role, const QString &name) {
        return std::any_of(changes.cbegin(), changes.cend(), [&](const Node &n) { return n.role == role && n.name == name; });
    };
    EXPECT_TRUE(announced(QStringLiteral("label"), QStringLiteral("Tone Two"))) << "the new title is announced";
    EXPECT_TRUE(announced(QStringLiteral("label"), QStringLiteral("Paused: Tone Two, Bob"))) << "the pill names the new track";
}
