// The 60 Hz frame timer: shots fired when aimed keep exactly 60 ticks a second (a
// 16 ms interval would give 62.5), whatever the millisecond rounding; a tick woken after a skip
// is told how many frames passed; an animation holds while its window's surface wants no frame.
#include <gtest/gtest.h>

#include "support/FakeServices.h"
#include "support/Wait.h"
#include "views/FrameTimer.h"
#include "views/TopSpaceWindow.h"

using namespace velmora;

TEST(FrameTimer, SixHundredTicksTakeTenSeconds)
{
    double elapsed = 0;
    for (qint64 done = 0; done < 600; ++done) {
        const int delay = FrameTimer::delayTo(elapsed, done + 1);
        ASSERT_TRUE(delay == 16 || delay == 17) << done << ": " << delay;
        elapsed += delay / 1000.0;
    }
    EXPECT_NEAR(elapsed, 10.0, 0.001);
}

TEST(FrameTimer, ALateShotIsFollowedBySoonerOnes)
{
    EXPECT_EQ(FrameTimer::delayTo(0.020, 2), 14); // tick 2 is due at 33.3 ms
    EXPECT_EQ(FrameTimer::delayTo(0.040, 2), 0);  // already due
}

TEST(FrameTimer, ASkipAimsAtTheMarkOfTheFrameAsked)
{
    EXPECT_EQ(FrameTimer::delayTo(0, 90), 1500);         // sleeps through a 1.5 s pause
    EXPECT_EQ(FrameTimer::delayTo(0.0505, 5), 33);       // frame 5 is due at 83.3 ms
    EXPECT_EQ(FrameTimer::delayTo(1.0, 60), 0);          // on its mark
}

// A tick that asks to be woken in N frames is told N when it is: the frames it slept through
// still count (the scrolling title moves N steps), whatever the clock did meanwhile.
TEST(FrameTimer, ATickWokenAfterASkipIsToldHowManyFramesPassed)
{
    for (const int asked : {2, 5, 30}) {
        QList<int> told;
        FrameTimer *timer = nullptr;
        FrameTimer frames([&](int passed) {
            told << passed;
            if (told.size() == 3)
                timer->stop();
            return told.size() == 1 ? asked : 1;
        });
        timer = &frames;
        frames.start();
        ASSERT_TRUE(test::spinUntil([&] { return told.size() == 3; }, 10000)) << asked;
        EXPECT_EQ(told, (QList<int>{1, asked, 1})) << asked;
    }
}

// Where the compositor paces the frames, an animation holds while its window's surface waits, and
// then goes on one frame at a time rather than catching up in a jump. The animation draws in a
// widget inside the window, as the scrolling title and the sound bars do.
TEST(FrameTimer, AnAnimationHoldsWhileTheCompositorAsksForNoFrame)
{
    test::FakeDisplay display;
    display.framesWanted = false;
    TopSpaceWindow window(display, 1001);
    QWidget drawnIn(&window);
    QList<int> told;
    FrameTimer frames([&](int passed) {
        told << passed;
        return 1;
    });
    frames.setPacedBy(&drawnIn);
    frames.start();
    test::spinFor(200);
    EXPECT_TRUE(told.isEmpty()) << told.size() << " ticks while the compositor asked for none";
    display.framesWanted = true;
    EXPECT_TRUE(test::spinUntil([&] { return told.size() >= 3; }, 5000));
    EXPECT_EQ(told.first(), 1);
    frames.stop();
}
