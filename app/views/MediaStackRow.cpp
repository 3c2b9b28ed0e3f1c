// Row content, layout (bottom-left frames, 46 pt high) and painting.
#include "views/MediaStackRow.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "views/AccessibleInterfaces.h"
#include "views/Style.h"
#include "views/Symbols.h"
#include "views/Unflipped.h"

namespace velmora {

namespace {
// Shows a track in two phases: show() stores the text, images and button states and asks for a
// repaint, and paintEvent() later draws from that stored state alone. The frames here are
// bottom-left and follow the current size, so they are flipped to Qt's top-left before use. A
// press outside the buttons is not handled here and passes on to the parent widget.
QRectF artFrame(double H) { return {0, (H - 36) / 2, 36, 36}; }
QRectF badgeFrame(double H) { return {24, (H - 36) / 2 - 3, 16, 16}; }
QRectF titleFrame(double W, double H) { return {50, H / 2, W - 120, 17}; }
QRectF subFrame(double W, double H) { return {50, H / 2 - 16, W - 120, 15}; }
QRectF dividerFrame(double W) { return {50, 0, W - 50, 1}; }
} // namespace

MediaStackRow::MediaStackRow(QWidget *parent)
    : QWidget(parent), play(new SymbolButton(this)), next(new SymbolButton(this))
{
    play->setSymbol(QStringLiteral("play.fill"), 15, SymbolWeight::bold);
    next->setSymbol(QStringLiteral("forward.fill"), 14, SymbolWeight::bold);
    play->setAccessibleName(QStringLiteral("Play"));
    next->setAccessibleName(QStringLiteral("Next"));
    setMouseTracking(true); // the pointing hand covers the row but not its buttons
}

QAccessibleInterface *MediaStackRow::makeAccessible()
{
    // The lambda reads onOpen when the press happens, so the callback may be assigned after the
    // accessible object exists.
    return new PressAccessible(this, QAccessible::ListItem, [this] {
        if (onOpen)
            onOpen();
    });
}

void MediaStackRow::show(const Track &track, const QImage &image, const QString &appName, const QImage &appIcon, bool last)
{
    track_ = track;
    title_ = track.name;
    QStringList parts;
    // Empty parts are dropped so that no separator is left hanging: an empty artist with "Spotify"
    // gives just "Spotify".
    for (const QString &part : {track.artist, appName})
        if (!part.isEmpty())
            parts << part;
    sub_ = parts.join(QStringLiteral(" · "));
    art_ = image;
    badge_ = appIcon;
    // The button shows what a press will do, so a playing track gets the pause symbol, while the
    // row's spoken text below names the current state.
    play->setSymbol(track.isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 15, SymbolWeight::bold);
    accessible::setName(play, track.isPlaying ? QStringLiteral("Pause") : QStringLiteral("Play"));
    QStringList spoken{title_};
    if (!sub_.isEmpty())
        spoken << sub_;
    spoken << (track.isPlaying ? QStringLiteral("playing") : QStringLiteral("paused"));
    accessible::setName(this, spoken.join(QStringLiteral(", ")));
    dividerShown_ = !last;
    update();
}

void MediaStackRow::relayout()
{
    const double W = width(), H = height();
    next->setGeometry(placeUnflipped({W - 28, (H - 26) / 2, 28, 26}, H));
    // The buttons sit 4 apart (W - 62 + 30 = W - 32, then W - 28). openArea() ends at W - 66, just
    // left of this one, so the two must change together.
    play->setGeometry(placeUnflipped({W - 62, (H - 26) / 2, 30, 26}, H));
}

void MediaStackRow::resizeEvent(QResizeEvent *)
{
    relayout();
}

void MediaStackRow::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(openArea().contains(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->ignore();
}

static void drawLine(QPainter &painter, const QRectF &frame, const QString &text, const QFont &font, const QColor &color)
{
    const QFontMetricsF fm(font);
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = fm.elidedText(text, Qt::ElideRight, std::max(frame.width() - 4, 0.0));
    // drawText() takes the baseline here, not the top: text 15 high with an ascent of 12 in a
    // frame 17 high gets its baseline 1 + 12 = 13 below the frame's top.
    painter.drawText(QPointF(frame.x() + 2, frame.y() + (frame.height() - fm.height()) / 2 + fm.ascent()), shown);
}

void MediaStackRow::paintEvent(QPaintEvent *)
{
    const double W = width(), H = height();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    const QRectF art = unflip(artFrame(H), H);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(art, 6, 6);
    painter.setClipPath(clip);
    painter.fillRect(art, white(0.12));
    if (!art_.isNull()) {
        // The whole image is fitted, not cropped: a 300 x 200 cover becomes 36 x 24, with 6 of the
        // backing fill showing above and below.
        QRectF target(QPointF(0, 0), QSizeF(art_.size()).scaled(art.size(), Qt::KeepAspectRatio));
        target.moveCenter(art.center());
        painter.drawImage(target, art_);
    } else {
        drawSymbol(painter, art, QStringLiteral("music.note"), 16, SymbolWeight::regular, grey(0.6));
    }
    // Ends the rounded clip before the badge is drawn; the badge reaches 4 past the artwork's
    // right edge and 3 below it and would be cut off.
    painter.restore();

    if (!badge_.isNull()) {
        const QRectF box = unflip(badgeFrame(H), H);
        QRectF target(QPointF(0, 0), QSizeF(badge_.size()).scaled(box.size(), Qt::KeepAspectRatio));
        target.moveCenter(box.center());
        painter.drawImage(target, badge_);
    }

    drawLine(painter, unflip(titleFrame(W, H), H), title_, uiFont(13, QFont::DemiBold), Qt::white);
    drawLine(painter, unflip(subFrame(W, H), H), sub_, uiFont(11, QFont::Medium), white(0.68));
    if (dividerShown_)
        painter.fillRect(unflip(dividerFrame(W), H), white(0.1));
}

} // namespace velmora
