// The sensor window as the controller places it, offscreen: over the strip behind the notch with
// strict hover, nowhere without it, on every path that places it (the settings, the panel's
// placement, the watchdog's five-second beat).
#include <gtest/gtest.h>

#include "support/FakeServices.h"
#include "controller/Owners.h"
#include "core/ScreenCoordinates.h"
#include "core/Settings.h"
#include "platform/Screens.h"
#include "support/ScratchSettings.h"
#include "views/NotchSensor.h"

using namespace velmora;

TEST(SensorPlacement, FollowsStrictHoverOnEveryPathThatPlacesIt)
{
    struct Row {
        const char *name;
        bool strictHover;
    };
    const Row rows[] = {
        {"strict hover: over the strip behind the notch", true},
        {"loose hover: nowhere, or it swallows clicks at the top centre", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::ScratchSettings scratch;
        scratch.settings.set(Settings::strictHover, row.strictHover);
        ManualClock clock(1000); // a multiple of five: the watchdog puts the sensor back on this beat
        test::FakeServices fakes(scratch.settings, clock);
        Owners app(scratch.settings, fakes.services, clock);
        app.build();
        QWidget *sensor = app.panel.sensor().window();
        const QRect overTheStrip = toQt(app.panel.geometry().behindNotchRect.tallerBy(1), Screens::primaryTop());
        EXPECT_EQ(sensor->isVisible(), row.strictHover) << "after launch";

        sensor->hide(); // as a window system that took it away would leave it
        app.panel.watchdogTick();
        EXPECT_EQ(sensor->isVisible(), row.strictHover) << "after the watchdog";
        if (row.strictHover) {
            EXPECT_EQ(sensor->geometry(), overTheStrip);
        }
    }
}
