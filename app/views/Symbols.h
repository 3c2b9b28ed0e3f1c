// The one table of symbols the views draw (play.fill, pause.fill, gearshape.fill, ...): each name
// maps to a glyph of the Material Icons font. Never emoji. Main thread only (paths are cached).
#pragma once
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace velmora {

enum class SymbolWeight { regular, medium, semibold, bold };

// True when the table knows `name` and the font that draws it is available.
bool hasSymbol(const QString &name);

// The symbol's outline at `pointSize`, centred on (0, 0); empty for unknown names.
QPainterPath symbolPath(const QString &name, double pointSize);

// Draws the symbol centred in `box` in `color`; heavier weights add a thin outline stroke.
// Unknown names draw nothing.
void drawSymbol(QPainter &painter, const QRectF &box, const QString &name, double pointSize,
                SymbolWeight weight, const QColor &color);

// The symbol alone on a transparent image of `size` (device pixels = points).
QImage symbolImage(const QString &name, double pointSize, SymbolWeight weight, const QColor &color, QSize size);

} // namespace velmora
