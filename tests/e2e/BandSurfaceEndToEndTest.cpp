// An animation's band over its window on the native Wayland route, under a real headless sway
// read back with grim: the frames put from the band's sink show over the window's own surface,
// and once the animation is handed back the window shows the area itself again, the band gone.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include "SwaySession.h"
#include "VelmoraApp.h"
#include "platform/wayland/WaylandClient.h"
#include "platform/wayland/WaylandSurfaces.h"
#include "support/SessionUser.h"
#include "support/Wait.h"

using namespace velmora::test;
using velmora::wayland::WaylandSurfaces;

namespace {
const QColor background(0x2a, 0x6f, 0x97);

QImage solid(QSize size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The rows of `area` (in `picture`) that are all `color`.
int rowsOf(const QImage &picture, const QRect &area, const QColor &color)
{
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool all = true;
        for (int x = area.left(); x <= area.right() && all; ++x)
            all = near(picture.pixel(x, y), color, 8);
        rows += all;
    }
    return rows;
}

// A real headless sway with one red window at the top, and the band's sink over it.
class BandEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(user.failure().isEmpty()) << user.failure().toStdString();
        sway = std::make_unique<SwaySession>(user, background.name());
        ASSERT_TRUE(sway->failure().isEmpty()) << sway->failure().toStdString();
        ASSERT_TRUE(surfaces.open(sway->waylandSocket().toUtf8()));
        ASSERT_TRUE(spinUntil([&] { return surfaces.client().isReady(); }, 5000));
        // Red all over: what its backing store holds, whatever the band showed.
        window.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::red);
        window.setPalette(palette);
        window.setGeometry(frame);
        surfaces.adopt(&window, 1000);
        window.show();
        ASSERT_TRUE(spinUntil([&] { return surfaces.isOnScreen(&window); }, 5000));
        ASSERT_TRUE(spinUntil([&] { return rowsOf(sway->capture(frame), QRect(0, 0, 200, 32), Qt::red) == 32; }, 3000))
            << "the window does not show";
        sink = surfaces.directSink(&window);
        ASSERT_TRUE(sink);
    }

    // The band's area, wholly `color` on screen.
    bool shows(const QRect &inArea, const QColor &color)
    {
        return spinUntil([&] { return rowsOf(sway->capture(onScreen), inArea, color) == inArea.height(); }, 3000);
    }

    const QRect frame{860, 0, 200, 32};
    const QRect area{20, 4, 40, 12}; // the band, in the window's pixels
    const QRect onScreen = area.translated(frame.topLeft());
    SessionUser user;
    std::unique_ptr<SwaySession> sway;
    WaylandSurfaces surfaces;
    QWidget window;
    std::unique_ptr<velmora::DirectSink> sink;
};
} // namespace

TEST_F(BandEndToEnd, FramesShowOverTheWindowAndOnceHandedBackTheWindowShowsItself)
{
    const auto run = [&] {
        if (!sink->begin(area, solid(area.size(), Qt::red)))
            return false;
        const QImage green = solid(QSize(40, 12), Qt::green), blue = solid(QSize(40, 4), Qt::blue);
        // Put as the animation's thread puts: whole rows of the band, the second frame only its lower rows.
        const bool put = sink->put(area, green.constBits()) && sink->put(QRect(20, 12, 40, 4), blue.constBits());
        sink->settle();
        return put;
    };
    ASSERT_TRUE(run());
    // Green rows over blue ones, whichever of the band and the window sway draws on top; the rest
    // of the window as it was.
    EXPECT_TRUE(spinUntil(
        [&] {
            const QImage shot = sway->capture(frame);
            return rowsOf(shot, area.adjusted(0, 0, 0, -4), Qt::green) == 8 && rowsOf(shot, area.adjusted(0, 8, 0, 0), Qt::blue) == 4;
        },
        3000))
        << "the band's frames do not show";
    const QImage during = sway->capture(frame);
    EXPECT_EQ(rowsOf(during, QRect(0, 0, 200, 4), Qt::red), 4);
    EXPECT_EQ(rowsOf(during, QRect(0, 16, 200, 16), Qt::red), 16);

    // Handed back: the window shows its own pixels there (red), neither the band's last frame nor
    // the desktop through a clear area.
    sink->end();
    EXPECT_TRUE(shows(QRect(QPoint(), area.size()), Qt::red)) << "after the hand-back the window does not show the area itself";

    // A second run shows again, on a band surface made afresh.
    ASSERT_TRUE(run());
    EXPECT_TRUE(shows(QRect(0, 0, 40, 8), Qt::green)) << "the second run's frames do not show";
    sink->end();
    EXPECT_TRUE(shows(QRect(QPoint(), area.size()), Qt::red));

    // The band went with the hand-back: with the window moved away, the desktop shows where it was.
    window.move(860, 200);
    ASSERT_TRUE(spinUntil([&] { return rowsOf(sway->capture(frame.translated(0, 200)), QRect(0, 0, 200, 32), Qt::red) == 32; }, 3000));
    EXPECT_EQ(rowsOf(sway->capture(onScreen), QRect(QPoint(), area.size()), background), 12) << "the band stayed";
}

TEST_F(BandEndToEnd, ASlidingBandShowsItsStripAtEachColumnUnderItsOverlay)
{
    // A strip of three 40-pixel blocks, green, blue and white, and an overlay black over the
    // band's left eight columns, clear elsewhere.
    QImage strip(120, 12, QImage::Format_ARGB32_Premultiplied);
    QImage overlay = solid(area.size(), Qt::transparent);
    {
        QPainter p(&strip);
        p.fillRect(0, 0, 40, 12, Qt::green);
        p.fillRect(40, 0, 40, 12, Qt::blue);
        p.fillRect(80, 0, 40, 12, Qt::white);
        QPainter(&overlay).fillRect(0, 0, 8, 12, Qt::black);
    }
    const QRect under(0, 0, 8, 12), clear(8, 0, 32, 12); // of the band
    ASSERT_TRUE(sink->begin(area, solid(area.size(), Qt::red)));
    ASSERT_TRUE(sink->beginSlide(strip, overlay, 0)) << "sway crops surfaces and stacks subsurfaces";
    sink->settle();
    EXPECT_TRUE(shows(clear, Qt::green)) << "the strip's first block";
    EXPECT_TRUE(shows(under, Qt::black)) << "the overlay over it";
    ASSERT_TRUE(sink->slideTo(40));
    sink->settle();
    EXPECT_TRUE(shows(clear, Qt::blue)) << "slid to the second block";
    EXPECT_TRUE(shows(under, Qt::black));
    ASSERT_TRUE(sink->slideTo(500)); // past the strip's end: the window stays on the strip
    sink->settle();
    EXPECT_TRUE(shows(clear, Qt::white));

    sink->end();
    EXPECT_TRUE(shows(QRect(QPoint(), area.size()), Qt::red)) << "after the hand-back the window shows the area itself";
    // A run of pixels after a sliding one shows them, not the strip.
    ASSERT_TRUE(sink->begin(area, solid(area.size(), Qt::red)));
    const QImage green = solid(area.size(), Qt::green);
    ASSERT_TRUE(sink->put(area, green.constBits()));
    sink->settle();
    EXPECT_TRUE(shows(QRect(QPoint(), area.size()), Qt::green));
    sink->end();
}
