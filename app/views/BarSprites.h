// The sound bars' pixels, drawn once and then copied: a bar with round ends is rendered with
// anti-aliasing into a small image per placement inside a device pixel and per height, with
// every edge rounded to 1/16 of a device pixel, so a frame blends four tiny images instead of
// rasterizing four rounded rectangles. Only the edges' anti-aliasing can differ from drawing the
// bar directly (an edge moves by at most 1/32 of a pixel).
#pragma once
#include <QColor>
#include <QHash>
#include <QImage>

class QPainter;
class QRectF;

namespace velmora {

class BarSprites {
public:
    static constexpr int steps = 16;      // an edge lands on a 1/16 of a device pixel
    static constexpr int capacity = 1024; // images kept before the cache is emptied wholesale

    explicit BarSprites(QColor color) : color_(color) {}

    // Fills `bar` (the painter's logical coordinates: translated and scaled by the density only)
    // with a bar whose ends are half circles (corner radius half its width), on a device of
    // `devicePixelRatio`.
    void draw(QPainter &painter, const QRectF &bar, double devicePixelRatio);
    // The same bar blended straight into `image` (premultiplied or opaque 32-bit pixels, device
    // pixels whose origin is the logical origin), without a painter: the few lines an animation
    // thread runs per bar.
    void blend(QImage &image, const QRectF &bar, double devicePixelRatio);

    qsizetype cached() const { return sprites_.size(); }

private:
    // The image of `bar`, and where its top-left device pixel lands; null for an empty bar.
    const QImage *sprite(const QRectF &bar, double devicePixelRatio, QPoint &at);
    QImage render(int left, int top, int width, int height, double devicePixelRatio) const;

    QColor color_;
    QHash<quint64, QImage> sprites_;
};

} // namespace velmora
