// Playback commands and media keys end to end, under a private X server with a real mpv (MPRIS
// plugin, private bus): clicks on the open panel's play/pause, seek bar and next button reach
// mpv, and a fake Spotify's MPRIS player when it plays; the play/pause key goes straight to mpv when it is shown and to the system's player when
// nothing is shown, and a dry run only logs what it would send. The screen is 1512 x 982 without a notch, so the open
// panel is 480 x 136 at (516, 0).
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "SessionTest.h"
#include "integration/FakeSpotifyService.h"
#include "support/MpvPlayer.h"
#include "support/PrivateBus.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
// Screen points of the open panel's controls (the body's layout placed at (516, 0)).
const QPoint playButton(747, 112);
const QPoint nextButton(799, 112);
const QRect playButtonArea(731, 97, 32, 30);
const int barLeft = 688, barWidth = 118, barY = 87;

double mpvPosition() { return playerctl({QStringLiteral("position")}).toDouble(); }

class CommandsEndToEnd : public SessionTest {};
} // namespace

TEST_F(CommandsEndToEnd, PanelButtonsControlMpv)
{
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}})) << app.logText().toStdString();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([this] { return app.field(QStringLiteral("expanded")) == 1; }, 5000));
    spinFor(500); // let the open animation settle

    // Play/pause: mpv pauses, and the button turns to play at once and stays so after the poll.
    const QImage pauseGlyph = x.capture(playButtonArea);
    x.click(playButton.x(), playButton.y());
    EXPECT_TRUE(spinUntil([] { return playerctl({QStringLiteral("status")}) == QLatin1String("Paused"); }, 2000))
        << app.logText().toStdString();
    QImage playGlyph;
    EXPECT_TRUE(spinUntil([&] {
        playGlyph = x.capture(playButtonArea);
        return !playGlyph.isNull() && playGlyph != pauseGlyph;
    }, 1000)) << "the button shows play";
    spinFor(1500); // the confirming poll
    EXPECT_EQ(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));
    EXPECT_EQ(x.capture(playButtonArea), playGlyph) << "the poll confirms the guess";

    // A click at three quarters of the bar seeks near 90 s of the 120 s tone.
    x.click(barLeft + barWidth * 3 / 4, barY);
    EXPECT_TRUE(spinUntil([] { return std::abs(mpvPosition() - 90) < 8; }, 3000)) << "position " << mpvPosition();

    // Next moves mpv to its second file.
    x.click(nextButton.x(), nextButton.y());
    EXPECT_TRUE(spinUntil([] { return playerctl({QStringLiteral("metadata"), QStringLiteral("title")}) == QLatin1String("Tone Two"); },
                          3000));
}

// Spotify is shown as Spotify (its own source, its track id) and takes the same clicks as MPRIS
// calls to its own player: play/pause, a seek in whole seconds naming its track, next.
TEST_F(CommandsEndToEnd, PanelButtonsControlSpotify)
{
    FakeSpotifyService spotify(bus.address());
    ASSERT_TRUE(spotify.start());
    spotify.setTrack(QStringLiteral("spotify:track:4uLU6hMC"), QStringLiteral("Night Song"), {QStringLiteral("Singer")},
                     QStringLiteral("Album"), 200000000, {});
    spotify.setPlayback(QStringLiteral("Playing"), 10000000);
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")}})) << app.logText().toStdString();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([this] { return app.field(QStringLiteral("expanded")) == 1; }, 5000));
    spinFor(500); // let the open animation settle

    x.click(playButton.x(), playButton.y());
    x.click(barLeft + barWidth / 2, barY); // the middle of the 200 s track
    x.click(nextButton.x(), nextButton.y());
    ASSERT_TRUE(spinUntil([&] { return spotify.calls().size() >= 3; }, 3000)) << app.logText().toStdString();
    const QStringList calls = spotify.calls();
    EXPECT_EQ(calls[0], QStringLiteral("PlayPause"));
    const QRegularExpression seek(QStringLiteral("^SetPosition /com/spotify/track/4uLU6hMC (\\d+)000000$"));
    const QRegularExpressionMatch match = seek.match(calls[1]);
    ASSERT_TRUE(match.hasMatch()) << calls[1].toStdString();
    EXPECT_NEAR(match.captured(1).toInt(), 100, 10);
    EXPECT_EQ(calls[2], QStringLiteral("Next"));
}

TEST_F(CommandsEndToEnd, PlayKeyGoesStraightToTheShownMprisPlayer)
{
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    ASSERT_FALSE(app.waitForLine(QStringLiteral("Media keys: listening"), 5000).isEmpty()) << app.logText().toStdString();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();

    x.key(QStringLiteral("XF86AudioPlay"));
    EXPECT_FALSE(app.waitForLine(QStringLiteral("Media key playPause sent to system:mpv"), 5000).isEmpty())
        << app.logText().toStdString();
    EXPECT_TRUE(spinUntil([] { return playerctl({QStringLiteral("status")}) == QLatin1String("Paused"); }, 3000))
        << "mpv toggles through its own service";
}

TEST_F(CommandsEndToEnd, PlayKeyIsLeftToTheSystemWhenSystemReadingIsOff)
{
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";
    app.setPreference(QStringLiteral("systemNowPlaying"), false);
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    ASSERT_FALSE(app.waitForLine(QStringLiteral("Media keys: listening"), 5000).isEmpty()) << app.logText().toStdString();

    x.key(QStringLiteral("XF86AudioPlay"));
    EXPECT_FALSE(app.waitForLine(QStringLiteral("Media key playPause pressed -> left to macOS"), 5000).isEmpty())
        << app.logText().toStdString();
    EXPECT_TRUE(spinUntil([] { return playerctl({QStringLiteral("status")}) == QLatin1String("Paused"); }, 3000))
        << "nothing shown: the system's player (Quillfeed) takes it";
}

TEST_F(CommandsEndToEnd, DryRunKeyOnlyLogsWhatItWouldSend)
{
    ASSERT_TRUE(app.launch(x.display(), {{QStringLiteral("VELMORA_FAKE_ART"), QStringLiteral("file:///nonexistent/cover.png")},
                                         {QStringLiteral("VELMORA_DRYKEYS"), QStringLiteral("1")}}))
        << app.logText().toStdString();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();
    x.key(QStringLiteral("XF86AudioPlay"));
    EXPECT_FALSE(app.waitForLine(QStringLiteral("KEYTEST would send playPause to spotify (macOS would use unknown)"), 5000).isEmpty())
        << app.logText().toStdString();
    EXPECT_FALSE(app.logText().contains(QStringLiteral("Media key playPause sent to")));
    EXPECT_FALSE(app.waitForLine(QStringLiteral("Media key playPause pressed -> Velmora handled it"), 1000).isEmpty());

    // Held for a second and a half: the key repeats, but only its first press is decided.
    x.holdKey(QStringLiteral("XF86AudioNext"), 1500);
    ASSERT_FALSE(app.waitForLine(QStringLiteral("KEYTEST would send next"), 3000).isEmpty()) << app.logText().toStdString();
    spinFor(300);
    EXPECT_EQ(app.log().filter(QStringLiteral("KEYTEST would send next")).size(), 1) << app.logText().toStdString();
    EXPECT_GT(app.log().filter(QStringLiteral("Media key next pressed")).size(), 1) << "the server repeats a held key";
}
