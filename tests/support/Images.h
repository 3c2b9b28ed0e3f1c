// Small pictures for tests: a square whose left and right halves have their own colours.
#pragma once
#include <QColor>
#include <QImage>

namespace velmora::test {

// A `size` x `size` image, left half `left`, right half `right`.
QImage halvesImage(const QColor &left, const QColor &right, int size = 32);

} // namespace velmora::test
