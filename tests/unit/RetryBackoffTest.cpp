// The waits after failed downloads: the doubling rule the application and Quillfeed share, and
// the keys that wait, stepped over a manual clock. The kept cover size.
#include <gtest/gtest.h>

#include "core/RetryBackoff.h"
#include "core/SquareImage.h"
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

// Covers are kept at the largest size a view draws them, at the screen's pixel ratio.
TEST(CoverImage, KeptNoLargerThanTheLargestViewDrawsIt)
{
    struct Row {
        const char *name;
        QSize source;
        double devicePixelRatio;
        QSize kept;
    };
    const Row rows[] = {
        {"3000 x 3000 at 1x", {3000, 3000}, 1, {100, 100}},
        {"3000 x 3000 at 2x", {3000, 3000}, 2, {200, 200}},
        {"3000 x 3000 at 1.25x", {3000, 3000}, 1.25, {125, 125}},
        {"wide thumbnail, cropped then scaled", {640, 360}, 1, {100, 100}},
        {"tall at 2x", {300, 900}, 2, {200, 200}},
        {"smaller than the view keeps its pixels", {64, 64}, 2, {64, 64}},
        {"wide and small: only cropped", {90, 60}, 1, {60, 60}},
        {"a ratio under 1 still gets 1x", {3000, 3000}, 0.5, {100, 100}},
    };
    for (const Row &row : rows) {
        QImage source(row.source, QImage::Format_RGB32);
        source.fill(Qt::red);
        const QImage kept = coverImage(source, coverPixels(row.devicePixelRatio));
        EXPECT_EQ(kept.size(), row.kept) << row.name;
        EXPECT_EQ(QColor(kept.pixel(kept.width() / 2, kept.height() / 2)), QColor(Qt::red)) << row.name;
    }
    EXPECT_TRUE(coverImage(QImage(), 100).isNull());
}
