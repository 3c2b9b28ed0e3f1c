// The panel's font: the application font family at a pixel size and weight.
#include "views/Style.h"

#include <QGuiApplication>

namespace velmora {

QFont uiFont(double points, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(qRound(points));
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace velmora
