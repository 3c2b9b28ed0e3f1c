// The built application under its own X server: the real pointer, moved by xdotool, opens and
// closes the panel; the SIGUSR1 state line and the panel window's geometry say what the user
// sees. The screen is 1512 x 982 without a notch, so the open panel is 480 x 136 at (516, 0),
// the pill 264 x 24 at (624, 0) and the strip behind the notch the top 4 rows of x 656..855.
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "VelmoraApp.h"
#include "XSession.h"
#include "support/LocalHttpServer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
const QRect openFrame(516, 0, 480, 136);
const QRect pillFrame(624, 0, 264, 24);
constexpr int stripX = 756;

class HoverEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(art.isListening());
        art.route("/art.png", {200, coverPng(QColor(200, 60, 40), QColor(200, 60, 40)), "image/png"});
        x.movePointer(100, 500); // away from the notch before the app looks
    }

    void launch(const QMap<QString, QString> &switches = {})
    {
        ASSERT_TRUE(app.launch(x.display(), switches)) << app.logText().toStdString();
    }
    QMap<QString, QString> fakeTrack() const { return {{QStringLiteral("VELMORA_FAKE_ART"), art.url("/art.png").toString()}}; }

    QString stateLine() { return app.stateLine(); }
    int field(const QString &name) { return app.field(name); }
    bool expanded() { return field(QStringLiteral("expanded")) == 1; }

    bool panelAt(const QRect &frame)
    {
        const auto w = x.window(QStringLiteral("Velmora panel"));
        return w && w->viewable && w->geometry == frame;
    }

    void openThroughTheStrip()
    {
        x.movePointer(stripX, 0);
        ASSERT_TRUE(spinUntil([this] { return expanded(); }, 3000)) << stateLine().toStdString();
        ASSERT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));
    }

    PrivateBus bus;
    XSession x{1512, 982};
    LocalHttpServer art;
    VelmoraApp app;
};
} // namespace

TEST_F(HoverEndToEnd, PushedIntoTheStripAndHeldItOpensToTheFullFrame)
{
    launch();
    EXPECT_EQ(field(QStringLiteral("expanded")), 0);
    EXPECT_EQ(field(QStringLiteral("pinned")), 0);
    EXPECT_TRUE(stateLine().contains(QStringLiteral("mode=player")));
    openThroughTheStrip();
    EXPECT_TRUE(stateLine().contains(QStringLiteral("panelFrame={{516, 846}, {480, 136}} full={{516, 846}, {480, 136}}")));
    EXPECT_EQ(app.process().state(), QProcess::Running); // the dumps did not end it
}

TEST_F(HoverEndToEnd, BrushedAlongTheMenuBarItStaysClosed)
{
    launch();
    for (int px = 560; px <= 960; px += 20) {
        x.movePointer(px, 10);
        spinFor(30);
    }
    x.movePointer(stripX, 10);
    spinFor(600); // well past the hover delay, just below the strip
    EXPECT_FALSE(expanded());
    const auto w = x.window(QStringLiteral("Velmora panel"));
    EXPECT_FALSE(w && w->viewable); // no track: nothing shows while closed
}

TEST_F(HoverEndToEnd, LeavingBelowTheOpenPanelClosesItToThePill)
{
    launch(fakeTrack());
    ASSERT_TRUE(spinUntil([this] { return field(QStringLiteral("pill")) == 1; }, 5000));
    ASSERT_TRUE(spinUntil([this] { return panelAt(pillFrame); }, 3000)); // the pill shows the track
    openThroughTheStrip();

    x.movePointer(stripX, openFrame.bottom() + 10); // inside the 16 pt margin
    spinFor(700);
    EXPECT_TRUE(expanded());

    x.movePointer(stripX, openFrame.bottom() + 20);
    EXPECT_TRUE(spinUntil([this] { return !expanded(); }, 3000));
    EXPECT_TRUE(spinUntil([this] { return panelAt(pillFrame); }, 3000)) << stateLine().toStdString();
}

TEST_F(HoverEndToEnd, LooseHoverOpensOverThePillWhileATrackShows)
{
    app.setPreference(QStringLiteral("strictHover"), false);
    launch(fakeTrack());
    ASSERT_TRUE(spinUntil([this] { return field(QStringLiteral("pill")) == 1; }, 5000));
    x.movePointer(pillFrame.left() + 4, 12); // over the pill's left wing, outside the notch rectangle
    EXPECT_TRUE(spinUntil([this] { return expanded(); }, 3000)) << stateLine().toStdString();
    EXPECT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));
}

TEST_F(HoverEndToEnd, PinnedAtLaunchTheOpenPanelIsSnapshotted)
{
    QTemporaryDir out;
    const QString png = out.path() + QStringLiteral("/panel");
    launch({{QStringLiteral("VELMORA_FAKE_ART"), art.url("/art.png").toString()},
            {QStringLiteral("VELMORA_FAKE_TITLE"), QStringLiteral("Night Drive %1")}, // a title is no format
            {QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")},
            {QStringLiteral("VELMORA_SNAPSHOT"), png}});
    EXPECT_EQ(field(QStringLiteral("pinned")), 1);
    EXPECT_TRUE(spinUntil([this] { return panelAt(openFrame); }, 3000));

    const QString written = app.waitForLine(QStringLiteral("snapshot written to "), 10000);
    ASSERT_FALSE(written.isEmpty()) << app.logText().toStdString();
    EXPECT_TRUE(written.startsWith(QStringLiteral("snapshot written to %1; state=").arg(png))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("Night Drive %1 by"))) << written.toStdString();
    EXPECT_TRUE(written.endsWith(QStringLiteral("frame={{516, 846}, {480, 136}}; level=1001"))) << written.toStdString();
    EXPECT_TRUE(app.log().filter(QRegularExpression(QStringLiteral("^tint colors: .* tintAlpha=0\\.0 glassAlpha=0\\.0$"))).size() == 1);

    const QImage image(png, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), openFrame.size());
    EXPECT_EQ(qAlpha(image.pixel(1, 134)), 0);    // a rounded bottom corner
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 255);    // square top corners
    EXPECT_EQ(qAlpha(image.pixel(240, 130)), 255); // solid black body

    // Pinned: the pointer far away never closes it.
    x.movePointer(100, 900);
    spinFor(600);
    EXPECT_TRUE(expanded());
}
