// The kept cover: its size at each pixel ratio, and the colours (and tint colours) of a cover
// decoded from each picture format players publish.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cstdlib>

#include "core/DominantColors.h"
#include "core/SquareImage.h"

using namespace velmora;

namespace {

// A `size` picture in `format`: the left half `left`, the right half `right`. Palette formats
// get a table of exactly these two colours.
QImage halves(QSize size, QImage::Format format, QRgb left, QRgb right)
{
    const bool palette = format == QImage::Format_Mono || format == QImage::Format_Indexed8;
    QImage image(size, palette ? format : QImage::Format_RGB32);
    if (palette)
        image.setColorTable({left, right});
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool onLeft = x < size.width() / 2;
            if (palette)
                image.setPixel(x, y, onLeft ? 0 : 1);
            else
                image.setPixel(x, y, onLeft ? left : right);
        }
    return palette ? image : image.convertToFormat(format);
}

// `image` written as `format`; empty when Qt has no writer for it.
QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100); // lossless for WebP
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? bytes : QByteArray();
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Pixels of `image`, away from the middle column, that are not their half's colour.
int strayPixels(const QImage &image, QRgb left, QRgb right, int tolerance)
{
    const int middle = image.width() / 2, margin = std::max(2, image.width() / 10);
    int stray = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(x - middle) > margin && !near(image.pixel(x, y), x < middle ? left : right, tolerance))
                ++stray;
    return stray;
}

} // namespace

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

// Each format, decoded, cropped and scaled to the view, keeps its two colours in every pixel
// (a one-bit picture scaled as it is comes out as black and white noise), and its tint colours
// are those of the same picture in true colour.
TEST(CoverImage, DecodedInItsColoursWhateverTheFormat)
{
    const QRgb blue = qRgb(30, 60, 140), orange = qRgb(240, 150, 20);
    const QRgb dark = qRgb(60, 60, 60), light = qRgb(200, 200, 200);
    struct Row {
        const char *name;
        QSize size;
        QImage::Format format;
        const char *file;
        bool progressive;
        QRgb left, right;
        int tolerance; // lossy formats change a flat colour a little
        int kept;
    };
    const Row rows[] = {
        {"one-bit palette PNG", {360, 300}, QImage::Format_Mono, "png", false, blue, orange, 2, 100},
        {"one-bit palette PNG smaller than the view", {64, 48}, QImage::Format_Mono, "png", false, blue, orange, 0, 48},
        {"8-bit palette PNG", {360, 300}, QImage::Format_Indexed8, "png", false, blue, orange, 2, 100},
        {"grey PNG", {360, 300}, QImage::Format_Grayscale8, "png", false, dark, light, 2, 100},
        {"16 bits a sample PNG", {360, 300}, QImage::Format_RGBX64, "png", false, blue, orange, 2, 100},
        {"PNG with alpha", {360, 300}, QImage::Format_ARGB32, "png", false, blue, orange, 2, 100},
        {"JPEG", {360, 300}, QImage::Format_RGB32, "jpeg", false, blue, orange, 12, 100},
        {"progressive JPEG", {360, 300}, QImage::Format_RGB32, "jpeg", true, blue, orange, 12, 100},
        {"WebP (Qt's image format plugins)", {360, 300}, QImage::Format_RGB32, "webp", false, blue, orange, 12, 100},
    };
    for (const Row &row : rows) {
        const QImage source = halves(row.size, row.format, row.left, row.right);
        const QByteArray bytes = encoded(source, row.file, row.progressive);
        ASSERT_FALSE(bytes.isEmpty()) << row.name << ": Qt cannot write " << row.file;
        if (!qstrcmp(row.file, "png")) {
            ASSERT_EQ(QImage::fromData(bytes).format(), row.format) << row.name << ": the file is not what the row says";
        }

        const QImage cover = decodeCoverImage(bytes, 100);
        ASSERT_FALSE(cover.isNull()) << row.name << ": not decoded";
        EXPECT_EQ(cover.size(), QSize(row.kept, row.kept)) << row.name;
        EXPECT_EQ(strayPixels(cover, row.left, row.right, row.tolerance), 0) << row.name;

        const auto [left, right] = dominantColors(cover);
        const auto [trueLeft, trueRight] = dominantColors(halves(cover.size(), QImage::Format_RGB32, row.left, row.right));
        EXPECT_TRUE(near(left.rgb(), trueLeft.rgb(), row.tolerance / 2 + 2))
            << row.name << ": " << left.name().toStdString() << " for " << trueLeft.name().toStdString();
        EXPECT_TRUE(near(right.rgb(), trueRight.rgb(), row.tolerance / 2 + 2))
            << row.name << ": " << right.name().toStdString() << " for " << trueRight.name().toStdString();
    }
}
