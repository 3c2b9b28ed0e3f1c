// The panel and the sensor join the top space through the display backend they are handed, each
// at its own level, come to the top through it when shown, and are translucent only where it
// blends.
#include <gtest/gtest.h>

#include "support/FakeServices.h"
#include "views/NotchPanel.h"
#include "views/NotchSensor.h"

using namespace velmora;

TEST(TopSpaceWindow, ThePanelAndTheSensorLiveInTheTopSpaceOfTheirDisplay)
{
    struct Row {
        const char *name;
        bool compositor;
    };
    const Row rows[] = {
        {"a compositor blends: translucent windows", true},
        {"no compositor: opaque windows", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::FakeDisplay display;
        display.compositor = row.compositor;
        NotchPanel panel(new QWidget, display);
        NotchSensor sensor(display);
        QWidget *const sensorWindow = sensor.window();
        EXPECT_EQ(display.levels[&panel], NotchPanel::level);
        EXPECT_EQ(display.levels[sensorWindow], NotchSensor::level);

        panel.showOnTop();
        sensor.place(Rect{900, 1070, 120, 10});
        EXPECT_TRUE(panel.isVisible());
        EXPECT_TRUE(sensorWindow->isVisible());
        EXPECT_EQ(display.raises[&panel], 1);
        EXPECT_EQ(display.raises[sensorWindow], 1);

        EXPECT_EQ(panel.testAttribute(Qt::WA_TranslucentBackground), row.compositor);
        EXPECT_EQ(sensorWindow->testAttribute(Qt::WA_TranslucentBackground), row.compositor);
    }
}
