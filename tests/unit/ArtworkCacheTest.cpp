// The artwork cache without a network: the image hook, the colour cache and its wholesale emptying.
#include <gtest/gtest.h>

#include "sources/ArtworkCache.h"
#include "support/Wait.h"

using namespace velmora;

namespace {

Track trackWith(QString id, QList<QUrl> urls = {})
{
    Track t;
    t.source = MediaSource::spotify;
    t.id = std::move(id);
    t.artworkURLs = std::move(urls);
    return t;
}

QImage solid(QColor color, int side = 32)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(ArtworkCacheTest, HookAnswersBeforeAnyDownload)
{
    ArtworkCache cache;
    const QImage fromHook = solid(Qt::green);
    cache.directImage = [&](const Track &t) -> std::optional<QImage> {
        // The hook decides by id alone, so one cache can show both a hit and a miss.
        if (t.id == QLatin1String("known"))
            return fromHook;
        return std::nullopt;
    };

    // An address that would fail loudly if it were ever fetched.
    const Track known = trackWith(QStringLiteral("known"), {QUrl(QStringLiteral("http://127.0.0.1:9/never"))});
    EXPECT_EQ(cache.cached(known), std::optional<QImage>(fromHook)) << "the hook's image is known at once";
    int calls = 0;
    QImage delivered;
    cache.image(known, [&](QImage image) { ++calls; delivered = image; });
    EXPECT_EQ(calls, 0) << "an answer never comes inside image()";
    // A hook hit starts no download, so the key does not count as loading even while its callback
    // is still due.
    EXPECT_FALSE(cache.isLoading(known.key()));
    ASSERT_TRUE(test::spinUntil([&] { return calls > 0; }));
    EXPECT_EQ(delivered, fromHook);
    EXPECT_EQ(cache.imageCount(), 0) << "hook images are not copied into the cache";

    // The hook has nothing, and there is no address: one answer, with nothing to show.
    const Track unknown = trackWith(QStringLiteral("unknown"));
    EXPECT_FALSE(cache.cached(unknown));
    cache.image(unknown, [&](QImage image) { ++calls; delivered = image; });
    // The counter carries on from the first half, so 2 means one more answer.
    ASSERT_TRUE(test::spinUntil([&] { return calls == 2; }));
    // A null image is how "nothing to show" reaches the caller.
    EXPECT_TRUE(delivered.isNull());
    // The wait above ends at the first answer; this extra time lets a wrongly repeated one be
    // counted.
    test::spinFor(20);
    EXPECT_EQ(calls, 2);
}

TEST(ArtworkCacheTest, ColoursAreCachedByKeyAndEmptiedWholesaleAboveSixty)
{
    ArtworkCache cache;
    const ColorPair red = cache.colors(QStringLiteral("k0"), solid(Qt::red));
    EXPECT_EQ(red, ArtworkCache::dominantColors(solid(Qt::red)));
    EXPECT_EQ(cache.colors(QStringLiteral("k0"), solid(Qt::blue)), red) << "a known key keeps its pair";

    // Stores k1 to k60 beside k0. When k60 arrives 60 entries are held, which is not above the
    // limit, so the cache grows to 61.
    for (int i = 1; i < 61; ++i)
        cache.colors(QStringLiteral("k%1").arg(i), solid(Qt::blue));
    EXPECT_EQ(cache.colorCount(), 61) << "60 held entries are not yet too many";
    // A hit stores nothing, so it does not empty the cache although 61 entries are held.
    EXPECT_EQ(cache.colors(QStringLiteral("k0"), solid(Qt::blue)), red);

    cache.colors(QStringLiteral("k61"), solid(Qt::blue));
    EXPECT_EQ(cache.colorCount(), 1) << "61 held entries are emptied before the next is stored";
    // Blue is passed on purpose: k0 is worked out afresh from this image, whereas red would give
    // an equal pair and hide the loss.
    EXPECT_NE(cache.colors(QStringLiteral("k0"), solid(Qt::blue)), red) << "the old pair is gone";
}
