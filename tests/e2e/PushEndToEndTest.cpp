// Pushed changes, end to end under a private X server: with the poll stretched to a minute, a
// pause made in a real mpv (playerctl) changes the open panel's play glyph long before the next
// poll, and back again on play; with push switched off (VELMORA_NO_PUSH=1) the glyph waits for
// that poll. A fake player flooding PropertiesChanged leaves the hover and the state dump
// working, and costs at most one read of the players a frame. The screen is 1512 x 982 without a
// notch: the open panel is 480 x 136 at (516, 0), its play/pause button centred at (747, 112).
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "SessionTest.h"
#include "support/FakeMprisPlayer.h"
#include "support/MpvPlayer.h"

using namespace velmora::test;

namespace {
const QRect playGlyph(735, 100, 24, 24);
constexpr const char *pollSeconds = "60"; // no poll comes after the first within a test

class PushEndToEnd : public SessionTest {};

// Whether a glyph is drawn there: some light pixels on the dark panel.
bool drawn(const QImage &image)
{
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            light += qGray(image.pixel(x, y)) > 160;
    return light > 10;
}
} // namespace

TEST_F(PushEndToEnd, APauseInThePlayerShowsBeforeThePollOnlyWithPush)
{
    Mpv mpv;
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv with its MPRIS plugin did not start playing";

    struct Row { const char *name; bool push; };
    const Row rows[] = {{"pushed", true}, {"push switched off", false}};
    for (const Row &row : rows) {
        VelmoraApp panel; // a new app for each row
        QMap<QString, QString> switches{{QStringLiteral("VELMORA_SHOW"), QStringLiteral("1")},
                                        {QStringLiteral("VELMORA_TEST_POLL"), QString::fromLatin1(pollSeconds)}};
        if (!row.push)
            switches.insert(QStringLiteral("VELMORA_NO_PUSH"), QStringLiteral("1"));
        ASSERT_TRUE(panel.launch(x.display(), switches)) << row.name << panel.logText().toStdString();
        ASSERT_TRUE(spinUntil([&] { return panel.field(QStringLiteral("expanded")) == 1; }, 20000)) << row.name;
        // The glyph while mpv plays, once the panel has settled on the track.
        QImage playing;
        ASSERT_TRUE(spinUntil([&] {
            const QImage now = x.capture(playGlyph);
            spinFor(700);
            const bool settled = !now.isNull() && drawn(now) && now == x.capture(playGlyph);
            playing = now;
            return settled && panel.field(QStringLiteral("pill")) == 1;
        }, 20000)) << row.name;

        ASSERT_FALSE(playerctl({QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("pause")}).contains(QStringLiteral("No players")));
        ASSERT_TRUE(spinUntil([&] { return mpv.status() == QLatin1String("Paused"); }, 5000)) << row.name;
        if (row.push) {
            EXPECT_TRUE(spinUntil([&] { return x.capture(playGlyph) != playing; }, 10000))
                << row.name << ": the play glyph shows the pause";
            playerctl({QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("play")});
            EXPECT_TRUE(spinUntil([&] { return x.capture(playGlyph) == playing; }, 10000))
                << row.name << ": and the pause glyph the play again";
        } else {
            spinFor(4000); // Quillfeed has streamed several lines meanwhile
            EXPECT_EQ(x.capture(playGlyph), playing) << row.name << ": nothing shows before the next poll";
            playerctl({QStringLiteral("-p"), QStringLiteral("mpv"), QStringLiteral("play")});
            ASSERT_TRUE(spinUntil([&] { return mpv.status() == QLatin1String("Playing"); }, 5000));
        }
    }
}

TEST_F(PushEndToEnd, AFloodOfChangeSignalsLeavesHoverAndStateDumpWorking)
{
    FakeMprisPlayer flooder(bus.address(), QStringLiteral("flooder"));
    flooder.desktopEntry = QStringLiteral("flooder");
    flooder.title = QStringLiteral("Flood");
    ASSERT_TRUE(flooder.registered());
    ASSERT_TRUE(app.launch(x.display())) << app.logText().toStdString();
    ASSERT_TRUE(trackShown()) << app.logText().toStdString();

    flooder.flood(1000);
    spinFor(1000);
    const int asked = flooder.questions;
    QElapsedTimer window;
    window.start();
    spinFor(3000);
    const double seconds = window.elapsed() / 1000.0;
    EXPECT_GT(flooder.announced, 2000) << "the flood ran";
    // Velmora reads the players at most once a frame; Quillfeed asks once a second besides.
    EXPECT_LE(flooder.questions - asked, int(seconds * (60 + 2)) + 4) << "reads in " << seconds << " s";

    x.movePointer(756, 0);
    EXPECT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 1; }, 5000)) << "the hover opens the panel";
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(app.stateLine().contains(QStringLiteral("expanded=1"))) << "the state dump answers, " << i;
        spinFor(200);
    }
    x.movePointer(100, 500);
    EXPECT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 0; }, 5000)) << "and closes it";
    flooder.flood(0);
}
