// Several players at once, end to end under a private X server: a real mpv and a fake MPRIS
// player ("tuner", served by this test on the private bus) are both listed. The grid button shows
// a row for each; a row's play/pause reaches its own player only; choosing a tab in the strip
// shows that player and the panel's play/pause then acts on it. The screen is 1512 x 982 without
// a notch, so the open panel is 480 x 136 at (516, 0).
#include <gtest/gtest.h>

#include "VelmoraApp.h"
#include "XSession.h"
#include "support/FakeMprisPlayer.h"
#include "support/MpvPlayer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
// Screen points of the open panel (placed at (516, 0); the top band is 24 pt high).
const QPoint gridButton(541, 12);        // the strip's all-media button
const QPoint secondTab(607, 12);         // the strip's second tab
const QPoint secondRowPlay(933, 97);     // the stack's second row's play/pause
const QPoint playButton(747, 112);       // the player's play/pause

QString mpvStatus() { return playerctl({QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("status")}); }
} // namespace

TEST(PlayersEndToEnd, EachPlayerIsListedAndControlledOnItsOwn)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    XSession x{1512, 982};
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    x.movePointer(100, 500);
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
    FakeMprisPlayer tuner(bus.address(), QStringLiteral("tuner"));
    tuner.desktopEntry = QStringLiteral("tuner");
    tuner.title = QStringLiteral("Radio Song");
    ASSERT_TRUE(tuner.registered());

    VelmoraApp app;
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}})) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 1; }, 20000)) << app.logText().toStdString();
    spinFor(3000); // a few polls: both players listed

    // The stack: the second row (tuner, after mpv by bus name) pauses tuner, not mpv.
    x.click(gridButton.x(), gridButton.y());
    spinFor(800);
    x.click(secondRowPlay.x(), secondRowPlay.y());
    EXPECT_TRUE(spinUntil([&] { return !tuner.playing; }, 5000)) << "the row's player pauses";
    EXPECT_EQ(tuner.calls, QStringList{QStringLiteral("PlayPause")});
    EXPECT_EQ(mpvStatus(), QStringLiteral("Playing")) << "the other player plays on";

    // The strip: choosing tuner's tab shows it; the panel's play/pause then acts on tuner.
    spinFor(1000);
    x.click(secondTab.x(), secondTab.y());
    spinFor(1500);
    x.click(playButton.x(), playButton.y());
    EXPECT_TRUE(spinUntil([&] { return tuner.playing; }, 5000)) << app.logText().toStdString();
    EXPECT_EQ(tuner.calls.size(), 2);
    EXPECT_EQ(mpvStatus(), QStringLiteral("Playing"));
}
