// The output a widget's surface goes to: the one its top edge hangs from, with two outputs side by
// side, a frame across both, off every output, and none at all.
#include <gtest/gtest.h>

#include "core/OutputChoice.h"

using namespace velmora;

TEST(OutputChoice, TheOutputUnderTheMiddleOfTheTopEdge)
{
    const std::vector<OutputArea> twoSideBySide{{7, QRect(0, 0, 1920, 1080)}, {9, QRect(1920, 0, 1280, 800)}};
    struct Row {
        const char *name;
        QRect frame;
        std::optional<uint32_t> output;
    };
    const Row rows[] = {
        {"the panel at the top centre of the first", QRect(720, 0, 480, 136), 7},
        {"the panel at the top centre of the second", QRect(2320, 0, 480, 136), 9},
        {"across both, its middle on the second", QRect(1800, 0, 480, 136), 9},
        {"the sensor, 5 pt tall at the very top", QRect(2460, 0, 200, 5), 9},
        {"hanging below the second's bottom, mostly on the first", QRect(1700, 900, 480, 136), 7},
        {"off every output", QRect(5000, 5000, 10, 10), 7},
    };
    for (const Row &row : rows)
        EXPECT_EQ(outputForFrame(row.frame, twoSideBySide), row.output) << row.name;
    EXPECT_EQ(outputForFrame(QRect(0, 0, 10, 10), {}), std::nullopt);
}
