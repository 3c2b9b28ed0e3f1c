// The controller's hover reads the pointer of the display backend it is handed: once the pointer
// entered the sensor and the hover time has passed, a pointer still behind the notch opens the
// panel where the display follows the pointer everywhere, and not where a reading only repeats
// the last place our windows saw it (XWayland, native Wayland), since the pointer may have left.
#include <gtest/gtest.h>

#include "support/FakeServices.h"
#include "controller/Owners.h"
#include "core/ScreenCoordinates.h"
#include "core/Settings.h"
#include "views/NotchSensor.h"
#include "platform/Screens.h"
#include "support/ScratchSettings.h"
#include "support/Wait.h"

using namespace velmora;

TEST(HoverDisplay, ThePointerBehindTheNotchOpensThePanelWhereTheDisplayFollowsIt)
{
    struct Row {
        const char *name;
        bool followsEverywhere;
    };
    const Row rows[] = {
        {"X11: the reading is where the pointer is", true},
        {"XWayland or Wayland: the reading may be stale", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::ScratchSettings scratch;
        ManualClock clock;
        test::FakeServices fakes(scratch.settings, clock);
        Owners owners(scratch.settings, fakes.services, clock);
        owners.build();
        AppDelegate &app = owners.panel;
        const QRect behindNotch = toQt(app.geometry().behindNotchRect, Screens::primaryTop());
        fakes.display.seen = {QPointF(behindNotch.center()), 0};
        fakes.display.followsEverywhere = row.followsEverywhere;

        app.sensor().onEnter(); // as the sensor's own enter event calls it
        const int hoverMs = int(scratch.settings.value(Settings::hoverDuration) * 1000);
        test::spinUntil([&] { return app.isExpanded(); }, hoverMs + 1000);
        EXPECT_EQ(app.isExpanded(), row.followsEverywhere);
    }
}
