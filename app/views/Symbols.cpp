// Symbol table and drawing. The Material Icons font is loaded from Debian's font folder on first
// use; glyph outlines are cached per name and size so painting stays cheap.
#include "views/Symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QRawFont>

namespace velmora {

namespace {

// One table entry: symbolPath multiplies the point size by `scale` to get the font's pixel size,
// so play.fill at 13 points is cut from an 18.85 pixel glyph. A codepoint has to fit one UTF-16
// unit, since it is turned into a single QChar.
struct Glyph {
    char16_t codepoint;
    double scale; // glyph em size per point, so symbols match the sizes the layout was drawn for
};

const QHash<QString, Glyph> &table()
{
    // Built on the first call and constant from then on. Filled and unfilled names may share a
    // glyph: both gearshape names use 0xe8b8 and draw the same picture.
    static const QHash<QString, Glyph> t = {
        {QStringLiteral("play.fill"), {0xe037, 1.45}},
        {QStringLiteral("pause.fill"), {0xe034, 1.3}},
        {QStringLiteral("forward.fill"), {0xe01f, 1.3}},
        {QStringLiteral("backward.fill"), {0xe020, 1.3}},
        {QStringLiteral("forward.end.fill"), {0xe044, 1.35}},
        {QStringLiteral("backward.end.fill"), {0xe045, 1.35}},
        {QStringLiteral("heart"), {0xe87e, 1.2}},
        {QStringLiteral("heart.fill"), {0xe87d, 1.2}},
        {QStringLiteral("square.grid.2x2"), {0xe9b0, 1.25}},
        {QStringLiteral("square.grid.2x2.fill"), {0xe9b0, 1.25}},
        {QStringLiteral("gearshape"), {0xe8b8, 1.2}},
        {QStringLiteral("gearshape.fill"), {0xe8b8, 1.2}},
        {QStringLiteral("plus.circle"), {0xe148, 1.2}},
        {QStringLiteral("checkmark.circle.fill"), {0xe86c, 1.2}},
        {QStringLiteral("eye.fill"), {0xe8f4, 1.25}},
        {QStringLiteral("eye.slash.fill"), {0xe8f5, 1.25}},
        {QStringLiteral("music.note"), {0xe405, 1.25}},
        {QStringLiteral("play.rectangle.fill"), {0xf06a, 1.25}},
        {QStringLiteral("app"), {0xe5c3, 1.2}},
    };
    return t;
}

const QRawFont &iconFont()
{
    // The lambda runs once and its outcome is kept, even when no font was found, so a font
    // installed later is seen after a restart. The size of 100 is a placeholder; symbolPath sets
    // the real one on its own copy.
    static const QRawFont font = [] {
        const char *candidates[] = {
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
            "/usr/local/share/fonts/MaterialIcons-Regular.ttf",
        };
        for (const char *path : candidates) {
            QRawFont raw(QString::fromLatin1(path), 100);
            if (raw.isValid())
                return raw;
        }
        // A default QRawFont is invalid, which hasSymbol and symbolPath test before using it.
        return QRawFont();
    }();
    return font;
}

// Width of the outline pen, proportional to the size: bold at 20 points gives 1.4. The pen
// straddles the outline, so the shape grows by half of that, 0.7, on each side.
double strokeFor(SymbolWeight weight, double pointSize)
{
    switch (weight) {
    case SymbolWeight::regular: return 0;
    case SymbolWeight::medium: return pointSize * 0.03;
    case SymbolWeight::semibold: return pointSize * 0.05;
    case SymbolWeight::bold: return pointSize * 0.07;
    }
    return 0;
}

} // namespace

bool hasSymbol(const QString &name)
{
    const auto it = table().constFind(name);
    // The end test has to come first, because `it` may not be dereferenced for an unknown name.
    return it != table().cend() && iconFont().isValid() && iconFont().supportsCharacter(QChar(it->codepoint));
}

QPainterPath symbolPath(const QString &name, double pointSize)
{
    static QHash<QString, QPainterPath> cache;
    const auto it = table().constFind(name);
    if (it == table().cend() || !iconFont().isValid())
        return {};
    // Weight and colour stay out of the key because they are applied when the path is drawn, not
    // when it is built.
    const QString key = name + QLatin1Char('@') + QString::number(pointSize);
    if (const auto hit = cache.constFind(key); hit != cache.cend())
        return *hit;
    QRawFont font = iconFont();
    font.setPixelSize(pointSize * it->scale);
    const QList<quint32> indexes = font.glyphIndexesForString(QString(QChar(it->codepoint)));
    QPainterPath path;
    // Glyph index 0 is the font's missing-glyph box; skipping it leaves the path empty, and
    // drawSymbol then paints nothing.
    if (!indexes.isEmpty() && indexes.first() != 0)
        path = font.pathForGlyph(indexes.first());
    // Centre the ink on the origin: symbol images are drawn centred in their buttons.
    path.translate(-path.boundingRect().center());
    // Bounds the cache at 257 paths: the insert after a full cache starts again from one. Callers
    // hold copies, so clearing does not disturb them.
    if (cache.size() > 256)
        cache.clear();
    cache.insert(key, path);
    return path;
}

void drawSymbol(QPainter &painter, const QRectF &box, const QString &name, double pointSize,
                SymbolWeight weight, const QColor &color)
{
    const QPainterPath path = symbolPath(name, pointSize);
    if (path.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The path is centred on the origin, so moving the origin is enough. The box gives the
    // position alone; it neither scales nor clips the symbol.
    painter.translate(box.center());
    painter.fillPath(path, color);
    if (const double w = strokeFor(weight, pointSize); w > 0)
        painter.strokePath(path, QPen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}

QImage symbolImage(const QString &name, double pointSize, SymbolWeight weight, const QColor &color, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawSymbol(painter, QRectF(QPointF(0, 0), QSizeF(size)), name, pointSize, weight, color);
    return image;
}

} // namespace velmora
