// Text forms of points and rectangles for log lines.
#include "core/Rect.h"

namespace velmora {

QString describe(Point p)
{
    return QStringLiteral("{%1, %2}").arg(QString::number(p.x), QString::number(p.y));
}

QString describe(const Rect &r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(QString::number(r.x), QString::number(r.y), QString::number(r.width), QString::number(r.height));
}

} // namespace velmora
