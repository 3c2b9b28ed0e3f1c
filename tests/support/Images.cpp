// Test pictures.
#include "Images.h"

#include <QBuffer>
#include <QPainter>

namespace velmora::test {

// Paints pictures in memory and encodes them through a buffer; at an odd size the right half takes
// the spare column, so size 5 gives 2 columns left and 3 right.
QImage halvesImage(const QColor &left, const QColor &right, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter paint(&image);
    paint.fillRect(0, 0, size / 2, size, left);
    paint.fillRect(size / 2, 0, size - size / 2, size, right);
    return image;
}

QImage solidImage(int size, const QColor &color)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace velmora::test
