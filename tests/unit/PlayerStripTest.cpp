// The player strip: grid button and tab placement, the rebuild rule, selection markers,
// the edge fade, sideways wheel scrolling and the callbacks.
#include <QPointer>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "ViewInput.h"
#include "views/PlayerStrip.h"

using namespace velmora;
using Entry = PlayerStrip::Entry;

namespace {

// Drives a strip widget through update with small made-up player lists and reads its geometry,
// tooltips, markers and scroll offset straight from its members. Each test sizes the strip before
// the first update, because the expected rectangles follow from that width. Later updates on the
// same strip then show what is kept and what changes between two lists. The numbers hang together:
// tabs lie 29 apart, and the grid button with its divider takes 35 from the width of the scroll
// area. Wheel and click input comes from the helpers in ViewInput.h.
QList<Entry> entries(int n, int pausedIndex = -1)
{
    QList<Entry> list;
    for (int i = 0; i < n; ++i) {
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        // The default pausedIndex of -1 equals no index, so every entry plays unless a test names
        // one to pause.
        list.append({QStringLiteral("p%1").arg(i), icon, QStringLiteral("Player %1").arg(i), i != pausedIndex});
    }
    return list;
}

} // namespace

TEST(PlayerStrip, GridButtonOnlyFromTwoPlayers)
{
    PlayerStrip strip;
    strip.resize(155, 32);
    strip.update(entries(1), QStringLiteral("p0"));
    EXPECT_TRUE(strip.gridButton->isHidden());
    EXPECT_FALSE(strip.dividerShown());
    EXPECT_EQ(strip.scroll->geometry(), QRect(0, 0, 155, 32));

    strip.update(entries(2), QStringLiteral("p0"));
    EXPECT_FALSE(strip.gridButton->isHidden());
    EXPECT_EQ(strip.gridButton->geometry(), QRect(0, 4, 26, 24));
    EXPECT_EQ(strip.divider(), QRectF(31, 9, 1, 14));
    // The divider ends at 31 + 1 = 32 and a gap of 3 follows, so the scroll area starts at 35 and
    // keeps 155 - 35 = 120.
    EXPECT_EQ(strip.scroll->geometry(), QRect(35, 0, 120, 32));
    EXPECT_EQ(strip.appButtons[1]->geometry(), QRect(35, 7, 18, 18)); // 29 * 1 + 6, y + 3
}

TEST(PlayerStrip, TabsAreRebuiltOnlyWhenThePlayersOrTheirOrderChange)
{
    PlayerStrip strip;
    strip.resize(200, 32);
    strip.update(entries(3), QString());
    // A QPointer turns null when its button is deleted. A new button that happens to get an old
    // address therefore cannot pass for one of the first three.
    const QList<QPointer<PlayerStrip::TabButton>> first(strip.appButtons.cbegin(), strip.appButtons.cend());

    strip.update(entries(3, 1), QString()); // same players, one now paused: refreshed in place
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(strip.appButtons[i], first[i].data());
    EXPECT_DOUBLE_EQ(strip.appButtons[1]->alpha, 0.5);
    EXPECT_EQ(strip.appButtons[1]->toolTip(), QStringLiteral("Player 1 (paused)"));
    EXPECT_EQ(strip.appButtons[0]->toolTip(), QStringLiteral("Player 0 (playing)"));
    EXPECT_DOUBLE_EQ(strip.appButtons[0]->alpha, 1);

    QList<Entry> reordered = entries(3);
    // The players and their number stay the same and just the order differs, which must be enough
    // to rebuild the tabs.
    std::swap(reordered[0], reordered[2]);
    strip.update(reordered, QString());
    ASSERT_EQ(strip.appButtons.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(first.contains(QPointer<PlayerStrip::TabButton>(strip.appButtons[i])));
}

TEST(PlayerStrip, NamesChosenByPlayersAreShownAsTheyAreWritten)
{
    // The test compares the displayed text and not the raw tooltip, so the strip may escape a name
    // as long as the reader sees it unchanged.
    const auto shown = [](const QString &tip) { // what Qt's tool tip shows
        if (!Qt::mightBeRichText(tip))
            return tip;
        QTextDocument doc;
        doc.setHtml(tip);
        return doc.toPlainText();
    };
    PlayerStrip strip;
    strip.resize(200, 32);
    QList<Entry> list = entries(3);
    // Read as HTML, the second name would lose a space and have its entity decoded. The third
    // holds no markup, so escaping its ampersand alone would show the escape itself, as Qt would
    // not take that tip for rich text.
    const QStringList names{QStringLiteral("<img src=\"file:///etc/x.png\">Player"), QStringLiteral("<b>Loud</b>  &amp;"),
                            QStringLiteral("Rock & Roll")};
    for (int i = 0; i < 3; ++i)
        list[i].name = names[i];
    strip.update(list, QString());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown(strip.appButtons[i]->toolTip()), names[i] + QStringLiteral(" (playing)"));
}

TEST(PlayerStrip, SelectionMarkers)
{
    PlayerStrip strip;
    strip.resize(200, 32);
    strip.update(entries(3), QStringLiteral("p1"));
    EXPECT_FALSE(strip.gridSelected());
    EXPECT_TRUE(strip.scroll->tabs->highlightShown);
    // The marker reaches 4 beyond the 18-wide tab on both sides: the tab at x 35 gives 31 and a
    // width of 26. The 12-wide underline is centred below it at 31 + 7 = 38.
    EXPECT_EQ(strip.scroll->tabs->highlight, QRectF(31, 4, 26, 24));
    EXPECT_EQ(strip.scroll->tabs->underline, QRectF(38, 29, 12, 2));
    EXPECT_EQ(strip.gridButton->tint(), QColor::fromRgbF(1, 1, 1, 0.7f));

    strip.update(entries(3), QStringLiteral("stack"));
    EXPECT_TRUE(strip.gridSelected());
    EXPECT_FALSE(strip.scroll->tabs->highlightShown);
    EXPECT_EQ(strip.gridHighlight(), QRectF(0, 4, 26, 24));
    EXPECT_EQ(strip.gridUnderline(), QRectF(7, 29, 12, 2)); // 1 pt under the button
    EXPECT_EQ(strip.gridButton->tint(), QColor(Qt::white));

    strip.update(entries(1), QStringLiteral("stack")); // no grid button: nothing highlighted
    EXPECT_FALSE(strip.gridSelected());
    EXPECT_FALSE(strip.scroll->tabs->highlightShown);
}

TEST(PlayerStrip, EdgesFadeTowardsHiddenTabsAndTheWheelScrollsSideways)
{
    PlayerStrip strip;
    strip.resize(155, 32); // a 120-pt scroll area next to the grid button
    strip.update(entries(10), QString());
    // Ten tabs at 29 each plus 2 make 292. With 120 visible, the largest offset is 292 - 120 =
    // 172.
    EXPECT_EQ(strip.scroll->tabs->width(), 292);
    ASSERT_TRUE(strip.fade().active);
    EXPECT_DOUBLE_EQ(strip.fade().f, 16.0 / 120);
    EXPECT_FALSE(strip.fade().leftFades);
    EXPECT_TRUE(strip.fade().rightFades);

    test::wheel(strip.scroll, {}, {0, -120}); // one mouse-wheel step down
    EXPECT_DOUBLE_EQ(strip.scroll->offset(), 8);
    EXPECT_TRUE(strip.fade().leftFades);
    // Both deltas are given and the pixel delta wins: the offset moves by 1, from 8 to 9. At the
    // mouse ratio of 8 per 120, the angle of 8 would have moved it by about 0.53.
    test::wheel(strip.scroll, {0, -1}, {0, -8}); // a trackpad point
    EXPECT_DOUBLE_EQ(strip.scroll->offset(), 9);
    test::wheel(strip.scroll, {}, {0, 120 * 5});
    EXPECT_DOUBLE_EQ(strip.scroll->offset(), 0); // never past the start
    test::wheel(strip.scroll, {}, {0, -120 * 100});
    EXPECT_DOUBLE_EQ(strip.scroll->offset(), 172); // nor past the end
    EXPECT_TRUE(strip.fade().leftFades);
    EXPECT_FALSE(strip.fade().rightFades);

    // Three tabs need 3 * 29 + 2 = 89, which fits into 120, so there is nothing hidden to fade
    // towards.
    strip.update(entries(3), QString());
    EXPECT_FALSE(strip.fade().active);
}

TEST(PlayerStrip, ScrollsTheSelectionIntoViewOnce)
{
    PlayerStrip strip;
    strip.resize(155, 32);
    strip.update(entries(10), QStringLiteral("p8")); // highlight 234..260, widened to 286
    EXPECT_DOUBLE_EQ(strip.scroll->offset(), 286 - 120);
    strip.scroll->scrollTo(0); // the user scrolls away
    // The same selection comes again, as on a routine refresh, and must not pull the strip back
    // from where the user left it.
    strip.update(entries(10), QStringLiteral("p8"));
    EXPECT_DOUBLE_EQ(strip.scroll->offset(), 0);
    // The marker of p9 spans 263..289, widened to 315. That asks for 315 - 120 = 195, which is cut
    // to the limit of 172.
    strip.update(entries(10), QStringLiteral("p9"));
    EXPECT_DOUBLE_EQ(strip.scroll->offset(), 172);
}

TEST(PlayerStrip, ClicksReportTheGridAndThePlayer)
{
    PlayerStrip strip;
    strip.resize(200, 32);
    strip.update(entries(3), QString());
    QString chosen;
    int stacks = 0;
    strip.onSelectPlayer = [&](const QString &id) { chosen = id; };
    strip.onSelectStack = [&] { ++stacks; };
    test::clickCentre(strip.appButtons[2]);
    EXPECT_EQ(chosen, QStringLiteral("p2"));
    test::clickCentre(strip.gridButton);
    EXPECT_EQ(stacks, 1);
}
