// An output's logical area from what it says of itself: without xdg-output a turned output (90 or
// 270 degrees, flipped or not) swaps its mode's width and height and the scale divides both; with
// xdg-output its logical area is taken as it is.
#include <gtest/gtest.h>

#include "core/OutputGeometry.h"

using namespace velmora;

TEST(OutputGeometry, TheModeTurnedByTheTransformAndDividedByTheScale)
{
    struct Row {
        const char *name;
        OutputFacts facts;
        QRect logical;
    };
    const QSize wide(1920, 1080), laptop(2880, 1800);
    const QPoint origin(0, 0), right(1920, 0);
    const Row rows[] = {
        {"normal", {origin, wide, 0, 1, {}}, QRect(0, 0, 1920, 1080)},
        {"turned 90", {origin, wide, 1, 1, {}}, QRect(0, 0, 1080, 1920)},
        {"turned 180", {origin, wide, 2, 1, {}}, QRect(0, 0, 1920, 1080)},
        {"turned 270", {origin, wide, 3, 1, {}}, QRect(0, 0, 1080, 1920)},
        {"flipped", {origin, wide, 4, 1, {}}, QRect(0, 0, 1920, 1080)},
        {"flipped and turned 90", {origin, wide, 5, 1, {}}, QRect(0, 0, 1080, 1920)},
        {"flipped and turned 180", {origin, wide, 6, 1, {}}, QRect(0, 0, 1920, 1080)},
        {"flipped and turned 270", {origin, wide, 7, 1, {}}, QRect(0, 0, 1080, 1920)},
        {"scale 2, normal, to the right", {right, laptop, 0, 2, {}}, QRect(1920, 0, 1440, 900)},
        {"scale 2, turned 90, to the right", {right, laptop, 1, 2, {}}, QRect(1920, 0, 900, 1440)},
        {"scale 2, flipped and turned 270", {right, laptop, 7, 2, {}}, QRect(1920, 0, 900, 1440)},
        {"xdg-output's area wins over the mode", {origin, laptop, 1, 2, QRect(1920, 0, 1200, 1920)}, QRect(1920, 0, 1200, 1920)},
        {"xdg-output with a position but no size yet", {origin, wide, 1, 1, QRect(50, 0, 0, 0)}, QRect(0, 0, 1080, 1920)},
    };
    for (const Row &row : rows)
        EXPECT_EQ(outputLogicalArea(row.facts), row.logical) << row.name;
}
