// The serial queue and the main-thread helper: order, one task at a time, off the main thread,
// and callbacks that do nothing once their owner is gone.
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

#include "support/Wait.h"
#include "base/MainThread.h"
#include "base/SerialQueue.h"
#include "base/Weak.h"

using namespace velmora;

// The tasks write to locals of this test by reference, so waitUntilIdle() must return before those
// are read or go out of scope. `order` needs no lock only because the queue runs one task at a
// time.
TEST(SerialQueueTest, RunsTasksInOrderOneAtATimeOffTheMainThread)
{
    SerialQueue queue("velmora.test");
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> onMain{false};
    for (int i = 0; i < 20; ++i) {
        queue.async([&, i] {
            // fetch_add returns the count before the addition, so anything but 0 means another
            // task is still inside. The sleep below keeps each task inside long enough for an
            // overlap to show.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            if (isMainThread())
                onMain = true;
            QThread::usleep(200);
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    queue.waitUntilIdle();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onMain);
}

TEST(MainThreadTest, WorkPostedFromAQueueRunsOnTheMainThread)
{
    SerialQueue queue("velmora.test");
    std::atomic<bool> ran{false};
    bool wasMain = false;
    queue.async([&] {
        runOnMain([&] {
            // wasMain is a plain bool, so it is written before the atomic `ran`. Once the waiting
            // side sees `ran` set, wasMain is complete as well.
            wasMain = isMainThread();
            ran = true;
        });
    });
    ASSERT_TRUE(test::spinUntil([&] { return ran.load(); }));
    EXPECT_TRUE(wasMain);
}

TEST(WeakTest, CallbackDoesNothingOnceOwnerIsGone)
{
    int calls = 0;
    auto *owner = new QObject;
    auto callback = weakly(owner, [&](int n) { calls += n; });
    callback(2);
    delete owner;
    callback(5);
    EXPECT_EQ(calls, 2);

    // The same holds for a shared_ptr owner: the callback must not keep it alive, or the reset()
    // below would free nothing and the second call would still count.
    auto shared = std::make_shared<int>(0);
    auto sharedCallback = weakly(shared, [&] { ++calls; });
    sharedCallback();
    shared.reset();
    sharedCallback();
    EXPECT_EQ(calls, 3);
}
