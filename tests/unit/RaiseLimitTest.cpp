// How often the top space raises itself again over one other program's window: three times in
// any one second, then that window is left above and named once; other windows keep their own
// allowance, and a window's allowance comes back as its raises grow a second old.
#include <gtest/gtest.h>

#include "core/RaiseLimit.h"

using namespace velmora;

TEST(RaiseLimit, AFewRaisesASecondAgainstOneWindowThenItIsLeftAbove)
{
    constexpr std::uint32_t a = 0x1a00003, b = 0x2200007;
    struct Step {
        double at;
        std::vector<std::uint32_t> against;
        bool raise;
        std::vector<std::uint32_t> named;
    };
    struct Row {
        const char *name;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"three raises in a second, the fourth refused and named, the fifth refused quietly",
         {{0.0, {a}, true, {}}, {0.1, {a}, true, {}}, {0.2, {a}, true, {}}, {0.3, {a}, false, {a}}, {0.5, {a}, false, {}}}},
        {"the allowance comes back as the first raise grows a second old",
         {{0.0, {a}, true, {}}, {0.25, {a}, true, {}}, {0.5, {a}, true, {}}, {0.75, {a}, false, {a}}, {1.0, {a}, true, {}},
          {1.125, {a}, false, {}}, {1.25, {a}, true, {}}}},
        {"named once for good, however often it is refused",
         {{0, {a}, true, {}}, {0, {a}, true, {}}, {0, {a}, true, {}}, {0, {a}, false, {a}}, {5, {a}, true, {}},
          {5, {a}, true, {}}, {5, {a}, true, {}}, {5, {a}, false, {}}}},
        {"another window keeps its own allowance",
         {{0, {a}, true, {}}, {0, {a}, true, {}}, {0, {a}, true, {}}, {0.1, {b}, true, {}}, {0.2, {a}, false, {a}}}},
        {"a batch with one window still allowed raises, and counts against both",
         {{0, {a}, true, {}}, {0, {a}, true, {}}, {0, {a}, true, {}}, {0.1, {a, b}, true, {}}, {0.2, {b}, true, {}},
          {0.3, {b}, true, {}}, {0.4, {a, b}, false, {a, b}}}},
        {"one window restacked twice in one batch counts once",
         {{0, {a, a}, true, {}}, {0, {a, a, a}, true, {}}, {0, {a}, true, {}}, {0, {a}, false, {a}}}},
        {"no other window to count against: raise", {{0, {}, true, {}}, {0, {}, true, {}}, {0, {}, true, {}}, {0, {}, true, {}}}},
    };
    for (const Row &row : rows) {
        RaiseLimit limit;
        for (size_t i = 0; i < row.steps.size(); ++i) {
            const Step &step = row.steps[i];
            const RaiseLimit::Answer answer = limit.ask(step.against, step.at);
            EXPECT_EQ(answer.raise, step.raise) << row.name << ", step " << i;
            EXPECT_EQ(answer.leftAbove, step.named) << row.name << ", step " << i;
        }
    }
}
