// A layer surface's size while the panel animates: a shown surface draws at once at each new size
// it asks for, the compositor's answers to older sizes change nothing, only the answer to the
// newest counts, a size the compositor chose itself is drawn at, and a picture fits only the size
// to draw at now (nothing old is shown at a new size).
#include <gtest/gtest.h>
#include <optional>

#include "core/SurfaceSizing.h"

using namespace velmora;

namespace {
using Answer = SurfaceSizing::Answer;
const QSize pill(264, 24), opening(480, 60), open(480, 136), theirs(400, 100);

enum class Op { askShown, askUnshown, answer };

struct Step {
    const char *name;
    Op op;
    QSize size;
    bool redraw;                  // ask: the owner draws a new picture now
    std::optional<Answer> answer; // answer: how it counts
    QSize drawSize;               // afterwards; invalid: nothing may be shown
};

void run(const char *table, std::initializer_list<Step> steps)
{
    SurfaceSizing sizing;
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(table) + ": " + step.name);
        const QSize before = sizing.drawSize();
        if (step.op == Op::answer) {
            EXPECT_EQ(sizing.answer(step.size), step.answer);
        } else {
            EXPECT_EQ(sizing.ask(step.size, step.op == Op::askShown), step.redraw);
        }
        EXPECT_EQ(sizing.drawSize(), step.drawSize);
        // A picture fits the size to draw at, at any scale, and nothing else.
        EXPECT_EQ(sizing.fits(step.drawSize * 2, 2), step.drawSize.isValid());
        EXPECT_FALSE(sizing.fits(step.drawSize * 2, 1));
        if (before.isValid() && before != step.drawSize)
            EXPECT_FALSE(sizing.fits(before, 1)) << "the picture drawn for the size before";
    }
}
} // namespace

TEST(SurfaceSizing, OnlyTheAnswerToTheNewestSizeCounts)
{
    run("opening", {
        {"asked before anything shows: wait for the answer", Op::askUnshown, pill, false, {}, QSize()},
        {"the first answer", Op::answer, pill, false, Answer::resized, pill},
        {"the same answer again", Op::answer, pill, false, Answer::same, pill},
        {"shown: a new size is drawn at once, the old picture no longer fits", Op::askShown, opening, true, {}, opening},
        {"a newer size before any answer", Op::askShown, open, true, {}, open},
        {"the pill's size echoed late", Op::answer, pill, false, Answer::late, open},
        {"the middle size echoed late", Op::answer, opening, false, Answer::late, open},
        {"the answer to the newest", Op::answer, open, false, Answer::same, open},
        {"an extra configure of the newest", Op::answer, open, false, Answer::same, open},
        {"asking the size drawn at asks for no picture", Op::askShown, open, false, {}, open},
    });
    run("back and forth", {
        {"first", Op::askUnshown, open, false, {}, QSize()},
        {"answered", Op::answer, open, false, Answer::resized, open},
        {"closing", Op::askShown, opening, true, {}, opening},
        {"opening again", Op::askShown, open, true, {}, open},
        {"closing again", Op::askShown, opening, true, {}, opening},
        {"the first answer, to the old open size", Op::answer, open, false, Answer::late, opening},
        {"the answer to the first closing", Op::answer, opening, false, Answer::late, opening},
        {"the answer to the opening", Op::answer, open, false, Answer::late, opening},
        {"the answer to the newest", Op::answer, opening, false, Answer::same, opening},
    });
    run("the compositor's own size", {
        {"first", Op::askUnshown, open, false, {}, QSize()},
        {"answered with a size never asked for", Op::answer, theirs, false, Answer::resized, theirs},
        {"a new size of ours", Op::askShown, pill, true, {}, pill},
        {"its size again, answering the commit before ours", Op::answer, theirs, false, Answer::late, pill},
        {"the answer to ours", Op::answer, pill, false, Answer::same, pill},
    });
    run("not shown yet", {
        {"first", Op::askUnshown, pill, false, {}, QSize()},
        {"answered", Op::answer, pill, false, Answer::resized, pill},
        {"a new size before the first picture waits for its answer", Op::askUnshown, open, false, {}, QSize()},
        {"the old size echoed", Op::answer, pill, false, Answer::late, QSize()},
        {"the answer to the new", Op::answer, open, false, Answer::resized, open},
    });
}
