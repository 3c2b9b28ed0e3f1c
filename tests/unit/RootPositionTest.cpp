// X root positions to Qt's logical coordinates when screens have different scales: each screen
// keeps its native top-left as its logical origin, so only the offset within it is divided.
#include <gtest/gtest.h>

#include "core/RootPosition.h"

using namespace velmora;

TEST(RootPosition, MapsThroughTheScreenThePointLiesOn)
{
    // An external monitor at scale 1 with a laptop at scale 2 to its right (logically 1440 x 900
    // from 1920, 0), and the same two the other way round (the monitor then starts at logical 2880).
    const std::vector<NativeScreen> laptopRight{{QRect(0, 0, 1920, 1080), 1}, {QRect(1920, 0, 2880, 1800), 2}};
    const std::vector<NativeScreen> laptopLeft{{QRect(0, 0, 2880, 1800), 2}, {QRect(2880, 0, 1920, 1080), 1}};
    struct Row {
        const char *name;
        const std::vector<NativeScreen> &screens;
        QPointF root;
        QPointF logical;
    };
    const Row rows[] = {
        {"on the monitor at scale 1", laptopRight, {100, 50}, {100, 50}},
        {"the laptop's top centre, where its notch strip is", laptopRight, {3360, 2}, {2640, 1}},
        {"the laptop's first column", laptopRight, {1920, 900}, {1920, 450}},
        {"the laptop's bottom right", laptopRight, {4799, 1799}, {3359.5, 899.5}},
        {"below the shorter monitor: on none, through the nearest", laptopRight, {100, 1500}, {100, 1500}},
        {"on the laptop at the left", laptopLeft, {1440, 10}, {720, 5}},
        {"on the monitor right of a scaled laptop keeps its native origin", laptopLeft, {2900, 10}, {2900, 10}},
        {"right of everything: through the nearest, the monitor", laptopLeft, {5000, 20}, {5000, 20}},
        {"below the monitor, nearer the laptop", laptopLeft, {2890, 1700}, {1445, 850}},
    };
    for (const Row &row : rows) {
        const QPointF got = rootToLogical(row.root, row.screens);
        EXPECT_DOUBLE_EQ(got.x(), row.logical.x()) << row.name;
        EXPECT_DOUBLE_EQ(got.y(), row.logical.y()) << row.name;
    }
    EXPECT_EQ(rootToLogical({30, 40}, {}), QPointF(30, 40)) << "no screens: unchanged";
}
