// The panel's type and colours: the system font at a point size and weight, white at an alpha.
// Points are the panel's logical pixels.
#pragma once
#include <QColor>
#include <QFont>

namespace velmora {

// The application's UI font at `points` logical pixels.
QFont uiFont(double points, QFont::Weight weight);

// White at `alpha` (0 to 1).
inline QColor white(double alpha = 1.0)
{
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

// A grey (white level 0 to 1) at `alpha`.
inline QColor grey(double level, double alpha = 1.0)
{
    QColor c = QColor::fromRgbF(float(level), float(level), float(level));
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace velmora
