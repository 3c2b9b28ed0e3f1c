// Small pictures for tests: a square whose left and right halves have their own colours, a
// square of one colour, and a picture's PNG bytes.
#pragma once
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace velmora::test {

// A `size` x `size` image, left half `left`, right half `right`.
QImage halvesImage(const QColor &left, const QColor &right, int size = 32);

// A `size` x `size` opaque image of one colour.
QImage solidImage(int size, const QColor &color);

// `image` encoded as PNG.
QByteArray pngBytes(const QImage &image);

} // namespace velmora::test
