// Tint colours: the saturation weighting, the liveliness boost and the brightness clamp.
#include <gtest/gtest.h>

#include "support/Images.h"

#include <QPainter>

#include "core/DominantColors.h"

using namespace velmora;

namespace {

// Feeds small images to dominantColors and checks the hue, saturation and brightness of the two
// colours it returns, one for each half. The expected numbers follow one rule: saturation times
// 1.35 plus 0.08, capped at 1, and brightness times 0.9, held between 0.28 and 0.62. The last test
// paints its own image, as it needs two colours within one half.
QImage halves(QColor left, QColor right) { return test::halvesImage(left, right, 32); }

} // namespace

TEST(DominantColorsTest, GreyCoversGiveTheBaseSaturationAndAClampedBrightness)
{
    struct Row { const char *name; int level; double brightness; };
    // Mid grey gives 128 / 255 * 0.9 = 0.452, inside the limits; white gives 0.9 and is cut to
    // 0.62.
    const Row rows[] = {
        {"black is lifted to the floor", 0, 0.28},
        {"mid grey is dimmed by a tenth", 128, 128 / 255.0 * 0.9},
        {"white is held at the ceiling", 255, 0.62},
    };
    for (const Row &row : rows) {
        const QColor grey(row.level, row.level, row.level);
        const auto [left, right] = dominantColors(halves(grey, grey));
        for (const QColor &c : {left, right}) {
            // Grey has saturation 0, so only the added 0.08 remains.
            EXPECT_NEAR(c.hsvSaturationF(), 0.08, 1e-3) << row.name;
            EXPECT_NEAR(c.valueF(), row.brightness, 2e-3) << row.name;
            EXPECT_GE(c.valueF(), 0.28 - 1e-4) << row.name;
            EXPECT_LE(c.valueF(), 0.62 + 1e-4) << row.name;
            EXPECT_EQ(c.alphaF(), 1.0f) << row.name;
        }
    }
}

TEST(DominantColorsTest, EachHalfKeepsItsOwnHue)
{
    const auto [left, right] = dominantColors(halves(Qt::red, Qt::blue));
    EXPECT_NEAR(left.hsvHueF(), 0.0, 0.01) << "red on the left";
    EXPECT_NEAR(right.hsvHueF(), 240 / 360.0, 0.01) << "blue on the right";
    for (const QColor &c : {left, right}) {
        EXPECT_NEAR(c.hsvSaturationF(), 1.0, 1e-3) << "boosted saturation is capped at 1";
        EXPECT_NEAR(c.valueF(), 0.62, 1e-3) << "full brightness is held at the ceiling";
    }
}

TEST(DominantColorsTest, AMutedCoverIsMadeLivelier)
{
    // The components are out of 255: 102 / 255 = 0.4 and 153 / 255 = 0.6.
    const QColor muted = QColor::fromHsv(120, 102, 153); // saturation 0.4, brightness 0.6
    const auto [left, right] = dominantColors(halves(muted, muted));
    for (const QColor &c : {left, right}) {
        EXPECT_NEAR(c.hsvSaturationF(), 0.4 * 1.35 + 0.08, 0.01);
        EXPECT_NEAR(c.hsvHueF(), 120 / 360.0, 0.01);
    }
}

TEST(DominantColorsTest, VividPixelsOutweighDullOnes)
{
    // Left half: top rows dark red (saturation 1, weight 1.08), bottom rows black (weight 0.08).
    // A plain mean would give red 0.25 (brightness clamped to 0.28); the weighted mean is higher.
    QImage image(32, 32, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the whole image is filled before the red is
    // painted.
    image.fill(Qt::black);
    QPainter(&image).fillRect(0, 0, 16, 16, QColor::fromRgbF(0.5f, 0, 0));
    const auto [left, right] = dominantColors(image);
    // The weighted mean is 0.5 * 1.08 / (1.08 + 0.08) = 0.466, and the dimming brings it to 0.419.
    EXPECT_NEAR(left.valueF(), 0.9 * 0.5 * 1.08 / 1.16, 3e-3);
    EXPECT_NEAR(left.hsvHueF(), 0.0, 0.01);
    EXPECT_NEAR(right.valueF(), 0.28, 1e-3) << "an all-black half";
}
