// The two buffers of a layer surface: each write must leave the written buffer equal to the latest
// frame (what it missed while the other was shown included), and the compositor must hear of
// exactly what changed since the picture it shows.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "core/BufferRefresh.h"

using namespace velmora;

namespace {
const QRect whole(0, 0, 100, 20);
// None of these overlap, so each rectangle in a plan can be traced to the one step that changed
// it.
const QRect a(0, 0, 10, 10), b(50, 0, 10, 10), c(80, 0, 10, 10), d(20, 0, 5, 5), e(30, 0, 5, 5);

// The copy region is what must be drawn into the buffer, the damage what the compositor is told;
// they differ once a buffer has missed frames.
struct Step {
    const char *name;
    int buffer; // -1: the frame is skipped (no buffer was free)
    QRegion changed;
    QRegion copy;
    QRegion damage;
};
} // namespace

TEST(BufferRefresh, EachWrittenBufferEqualsTheLatestFrameAndOnlyChangesAreDamaged)
{
    // In the fifth step buffer 1 was last written with a, so it copies b, c and d. The picture on
    // show already has b, so only c and d are damage.
    const Step steps[] = {
        {"the first frame is taken whole", 0, QRegion(), whole, whole},
        {"the second buffer starts empty", 1, a, whole, a},
        {"the first buffer catches up on what it missed", 0, b, QRegion(a) + b, b},
        {"a skipped frame", -1, c, QRegion(), QRegion()},
        {"the frame after a skip carries its change", 1, d, QRegion(b) + c + d, QRegion(c) + d},
        {"the same buffer twice while the other is held", 1, e, e, e},
        {"nothing new, but the held buffer missed three changes", 0, QRegion(), QRegion(c) + d + e, QRegion()},
        {"changes beyond the frame are cut off", 1, QRect(90, 10, 50, 50), QRect(90, 10, 10, 10), QRect(90, 10, 10, 10)},
    };

    BufferRefresh refresh;
    refresh.reset(whole);
    QImage latest(whole.size(), QImage::Format_ARGB32_Premultiplied);
    latest.fill(Qt::black);
    QImage buffers[2] = {QImage(whole.size(), QImage::Format_ARGB32_Premultiplied), QImage(whole.size(), QImage::Format_ARGB32_Premultiplied)};
    buffers[0].fill(Qt::magenta); // whatever fresh memory holds
    buffers[1].fill(Qt::magenta);
    int hue = 0;
    for (const Step &step : steps) {
        {
            QPainter painter(&latest);
            // Every fill gets a new hue, so a stale area cannot match the latest frame by chance.
            // Six fills reach 222, within the 359 a hue may have.
            for (const QRect &r : step.changed)
                painter.fillRect(r, QColor::fromHsv(hue += 37, 200, 200));
        }
        if (step.buffer < 0) {
            // The change is still reported, as both buffers now owe it and the next damage must
            // include it.
            refresh.skip(step.changed);
            continue;
        }
        const BufferRefresh::Plan plan = refresh.write(step.buffer, step.changed);
        EXPECT_EQ(plan.copy, step.copy) << step.name;
        EXPECT_EQ(plan.damage, step.damage) << step.name;
        QPainter painter(&buffers[step.buffer]);
        // Replaces pixels, alpha included, instead of blending them over the old content.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &r : plan.copy)
            painter.drawImage(r.topLeft(), latest, r);
        painter.end();
        EXPECT_EQ(buffers[step.buffer], latest) << step.name;
    }
}

TEST(BufferRefresh, ANewSizeTakesEveryBufferWhole)
{
    BufferRefresh refresh;
    refresh.reset(whole);
    // Brings both buffers up to date first, so the whole copies below can only come from the
    // reset.
    refresh.write(0, QRegion());
    refresh.write(1, QRegion());
    const QRect bigger(0, 0, 200, 40);
    refresh.reset(bigger);
    for (const int buffer : {0, 1}) {
        const BufferRefresh::Plan plan = refresh.write(buffer, a);
        EXPECT_EQ(plan.copy, QRegion(bigger)) << buffer;
    }
    // Buffer 0 missed only buffer 1's write of a, and a changes again, so the union is just a.
    EXPECT_EQ(refresh.write(0, a).copy, QRegion(a)) << "caught up again";
}
