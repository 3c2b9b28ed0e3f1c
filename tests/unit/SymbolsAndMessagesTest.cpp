// Every symbol the views use is drawn from the icon font (never emoji), and each non-track
// state has its exact message.
#include <QPainter>
#include <gtest/gtest.h>

#include "core/StateMessage.h"
#include "views/Symbols.h"

using namespace velmora;

// Draws each named symbol in white on a 32 by 32 image and judges the result by its pixels and its
// path. A name without a glyph would fail the look-up or leave too little ink.
TEST(Symbols, EverySymbolTheViewsUseIsDrawn)
{
    const char *names[] = {"play.fill", "pause.fill", "forward.fill", "backward.fill", "forward.end.fill", "backward.end.fill",
                           "heart", "heart.fill", "square.grid.2x2", "square.grid.2x2.fill", "gearshape", "gearshape.fill",
                           "plus.circle", "checkmark.circle.fill", "eye.fill", "eye.slash.fill", "music.note",
                           "play.rectangle.fill", "app"};
    for (const char *name : names) {
        const QString n = QString::fromLatin1(name);
        EXPECT_TRUE(hasSymbol(n)) << name;
        const QImage image = symbolImage(n, 21, SymbolWeight::bold, Qt::white, QSize(32, 32));
        int inked = 0;
        // Counts pixels that are more than half opaque, so the faint smoothed edges of a glyph
        // don't count as ink.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        // Of the 1024 pixels, more than 20 and fewer than 1004 must be inked. The lower bound
        // catches a blank image.
        EXPECT_GT(inked, 20) << name;
        EXPECT_LT(inked, 32 * 32 - 20) << name; // a glyph, not a filled box
        // Centred: the ink's middle lies near the box's middle.
        const QRectF bounds = symbolPath(n, 21).boundingRect();
        // The path is laid around the origin, not around the middle of a 32 pixel box, so both
        // coordinates are compared with 0.
        EXPECT_NEAR(bounds.center().x(), 0, 0.01) << name;
        EXPECT_NEAR(bounds.center().y(), 0, 0.01) << name;
    }
    // An unknown name is reported as missing and gives an empty path, not a substitute glyph.
    EXPECT_FALSE(hasSymbol(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(symbolPath(QStringLiteral("no.such.symbol"), 12).isEmpty());
}

// Sums the alpha of all pixels instead of counting inked ones, so a stroke that grows by only part
// of a pixel still raises the total. Name, size and box stay the same, which leaves the weight as
// the only difference.
TEST(Symbols, BolderWeightsInkMore)
{
    auto ink = [](SymbolWeight w) {
        const QImage image = symbolImage(QStringLiteral("play.fill"), 21, w, Qt::white, QSize(32, 32));
        long sum = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                sum += qAlpha(image.pixel(x, y));
        return sum;
    };
    EXPECT_GT(ink(SymbolWeight::bold), ink(SymbolWeight::regular));
}

// Compares the complete texts, so any change of wording in the messages has to be made in this
// table too. The youtube flag alters the detail only in the not running and nothing playing rows,
// which are listed once with it on and once off.
TEST(StateMessage, EachStateSaysItsMessage)
{
    struct Row {
        const char *name;
        // The media source inside the state picks the application named in the detail. The system
        // source in the third row leads to Safari.
        PlayerState state;
        bool youtube;
        const char *title;
        const char *detail;
        const char *button; // nullptr: none
    } rows[] = {
        {"not allowed, Chrome", PlayerState::notAllowed(MediaSource::chrome), false, "Velmora needs permission",
         "System Settings → Privacy & Security → Automation → Velmora → Google Chrome", nullptr},
        {"not allowed, Spotify", PlayerState::notAllowed(MediaSource::spotify), false, "Velmora needs permission",
         "System Settings → Privacy & Security → Automation → Velmora → Spotify", nullptr},
        {"not allowed, other", PlayerState::notAllowed(MediaSource::system), false, "Velmora needs permission",
         "System Settings → Privacy & Security → Automation → Velmora → Safari", nullptr},
        {"scripts blocked, Chrome", PlayerState::needsBrowserJS(MediaSource::chrome), false, "YouTube found, scripts blocked",
         "In Chrome: View → Developer → Allow JavaScript from Apple Events", nullptr},
        {"scripts blocked, Safari", PlayerState::needsBrowserJS(MediaSource::safari), false, "YouTube found, scripts blocked",
         "In Safari: Develop → Allow JavaScript from Apple Events", nullptr},
        {"not running", PlayerState::notRunning(), false, "Nothing playing", "Open Spotify and play something", "Open Spotify"},
        {"not running, YouTube on", PlayerState::notRunning(), true, "Nothing playing",
         "Open Spotify or a YouTube tab and play something", "Open Spotify"},
        {"nothing playing", PlayerState::nothingPlaying(), false, "Nothing playing", "Pick a song in Spotify", nullptr},
        {"nothing playing, YouTube on", PlayerState::nothingPlaying(), true, "Nothing playing",
         "Pick a song in Spotify or play a YouTube tab", nullptr},
    };
    for (const Row &r : rows) {
        const auto m = stateMessage(r.state, r.youtube);
        // Must be an ASSERT, since the lines below dereference m and an EXPECT would carry on with
        // an empty optional.
        ASSERT_TRUE(m) << r.name;
        // The expected texts hold arrows, which Latin-1 can't represent, so they are read as
        // UTF-8.
        EXPECT_EQ(m->title, QString::fromUtf8(r.title)) << r.name;
        EXPECT_EQ(m->detail, QString::fromUtf8(r.detail)) << r.name;
        // Checks that a button is present exactly when the row names one, before its text is read.
        // A missing button is nullopt, not an empty text.
        EXPECT_EQ(m->button.has_value(), r.button != nullptr) << r.name;
        if (r.button) {
            EXPECT_EQ(*m->button, QString::fromUtf8(r.button)) << r.name;
        }
    }
    // A playing track has no message at all, even with YouTube on.
    EXPECT_FALSE(stateMessage(PlayerState::playing(Track{}), true));
}
