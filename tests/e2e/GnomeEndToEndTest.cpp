// Velmora in GNOME Shell's Wayland session, run headless as an ordinary user: Velmora through
// XWayland, a real mpv on the session's bus, the pointer through mutter's remote-desktop
// interface, the screen read back with gnome-screenshot. The pill must lie over the shell's top
// bar (where the clock is drawn), and the panel must close when the pointer moves down onto the
// desktop, which XWayland does not report.
#include <QColor>
#include <gtest/gtest.h>

#include "GnomeSession.h"
#include "SessionApp.h"
#include "support/MpvPlayer.h"
#include "support/SessionUser.h"
#include "support/Wait.h"

using namespace velmora::test;

namespace {
const QString strip = QStringLiteral("zone={{860, 1076}, {200, 4}}");
const QPoint playButton(951, 112);
const QPoint onDesktop(960, 600);
const QRect notchArea(886, 2, 148, 20); // the pill's black middle, where the shell draws its clock

// Light pixels in `area`: the top bar's clock is white text on black.
int lightPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 140)
                ++count;
    return count;
}
} // namespace

TEST(GnomeEndToEnd, ThePillCoversTheTopBarsClockAPushOpensPlayPausesAndLeavingCloses)
{
    SessionUser user;
    ASSERT_TRUE(user.failure().isEmpty()) << user.failure().toStdString();
    GnomeSession gnome(user);
    ASSERT_TRUE(gnome.failure().isEmpty()) << gnome.failure().toStdString();
    ASSERT_TRUE(gnome.pointer().move(onDesktop.x(), onDesktop.y()));
    const QImage before = gnome.capture();
    ASSERT_FALSE(before.isNull()) << "gnome-screenshot read nothing";
    ASSERT_GT(lightPixels(before, notchArea), 20) << "the top bar's clock is not where the pill goes";

    Mpv mpv(user);
    ASSERT_TRUE(mpv.waitPlaying()) << "mpv did not start playing";

    SessionApp app(user);
    ASSERT_TRUE(app.launch([&](const QString &script) { return gnome.start(script); }, strip)) << app.logText().toStdString();
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("pill")) == 1; }, 20000)) << app.logText().toStdString();
    spinFor(600); // the pill's fade

    // The pill lies over the top bar: the clock under it cannot be seen.
    const QImage withPill = gnome.capture();
    ASSERT_FALSE(withPill.isNull());
    EXPECT_EQ(lightPixels(withPill, notchArea), 0) << "the top bar is drawn over the pill";

    // A push against the top edge opens the panel; a click on play pauses mpv.
    ASSERT_TRUE(gnome.pointer().move(960, 0));
    ASSERT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 1; }, 3000)) << app.stateLine().toStdString();
    spinFor(700); // the open animation
    ASSERT_TRUE(gnome.pointer().click(playButton.x(), playButton.y()));
    EXPECT_TRUE(spinUntil([&] { return mpv.status() == QLatin1String("Paused"); }, 3000)) << app.logText().toStdString();
    EXPECT_EQ(app.field(QStringLiteral("expanded")), 1);

    // Down onto the desktop: the panel's leave closes it, though XWayland keeps the last position.
    ASSERT_TRUE(gnome.pointer().move(onDesktop.x(), onDesktop.y()));
    EXPECT_TRUE(spinUntil([&] { return app.field(QStringLiteral("expanded")) == 0; }, 3000)) << app.stateLine().toStdString();
}
