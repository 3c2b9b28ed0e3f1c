// The waits after failed downloads: the doubling rule the application and Quillfeed share, and
// the keys that wait, stepped over a manual clock.
#include <gtest/gtest.h>

#include "core/RetryBackoff.h"
#include "logic/RetryDelay.h" // Quillfeed's own copy of the rule

using namespace velmora;

TEST(RetryDelay, BothDeliverablesWaitAlike)
{
    const std::pair<int, double> rows[] = {{1, 5},   {2, 10},   {3, 20},   {4, 40},     {5, 80},
                                           {6, 160}, {7, 300},  {8, 300},  {50, 300},   {1000000, 300}};
    for (const auto &[failures, seconds] : rows) {
        EXPECT_EQ(retryDelay(failures), seconds) << failures;
        EXPECT_EQ(quillfeed::retryDelay(failures), seconds) << failures;
    }
}

TEST(RetryBackoff, AFailedKeyWaitsLongerAfterEachFailureAndIsFreedBySuccess)
{
    RetryBackoff backoff;
    const QString cover = QStringLiteral("cover"), other = QStringLiteral("other");
    double now = 1000;
    EXPECT_TRUE(backoff.mayTry(cover, now)) << "a key never seen may be tried";

    // Each row: the wait after one more failure, checked just before and at its end.
    for (const double wait : {5.0, 10.0, 20.0, 40.0, 80.0, 160.0, 300.0, 300.0}) {
        backoff.failed(cover, now);
        EXPECT_FALSE(backoff.mayTry(cover, now)) << wait;
        EXPECT_FALSE(backoff.mayTry(cover, now + wait - 0.01)) << wait;
        EXPECT_TRUE(backoff.mayTry(other, now)) << "other keys are not held up";
        now += wait;
        EXPECT_TRUE(backoff.mayTry(cover, now)) << wait;
    }
    backoff.succeeded(cover);
    backoff.failed(cover, now);
    EXPECT_TRUE(backoff.mayTry(cover, now + 5)) << "a success starts the count afresh";
    EXPECT_FALSE(backoff.mayTry(cover, now + 4.99));
}

TEST(RetryBackoff, ManyFailingKeysAreForgottenWholesaleNotHeldForever)
{
    RetryBackoff backoff;
    for (int i = 0; i < RetryBackoff::keyLimit; ++i)
        backoff.failed(QString::number(i), 0);
    EXPECT_EQ(backoff.size(), RetryBackoff::keyLimit);
    backoff.failed(QStringLiteral("0"), 0);
    EXPECT_EQ(backoff.size(), RetryBackoff::keyLimit) << "a known key does not empty the memory";
    backoff.failed(QStringLiteral("new"), 0);
    EXPECT_EQ(backoff.size(), 1);
    EXPECT_FALSE(backoff.mayTry(QStringLiteral("new"), 1));
    EXPECT_TRUE(backoff.mayTry(QStringLiteral("0"), 1));
}
