// An animation's band (the sound bars, the scrolling title) shown at once, past Qt's repaint: each
// frame is drawn over what the widget's parents last painted under it, written into the window's
// backing store, so that any later flush of Qt's shows the same pixels, and put on screen by the
// display backend. Qt's repaint walks its widget machinery and flushes the whole band through
// shared memory for every frame; this is one small composite and one put. Where it cannot be
// done (the display cannot, the widget is faded through an effect, nothing is kept yet) the band
// is repainted through Qt as before.
#pragma once
#include <QImage>
#include <QRect>
#include <functional>

class QPainter;
class QPaintEvent;
class QWidget;

namespace velmora {

class DirectBand {
public:
    explicit DirectBand(QWidget *widget) : widget_(widget) {}

    // First thing in the widget's paintEvent, before it draws: keeps what Qt has painted under
    // the widget, when the paint covers the whole widget; a partial one leaves nothing kept.
    void keepBackground(const QPaintEvent *event);
    // Shows `band` (widget coordinates) as `draw` paints it, in widget coordinates, over the kept
    // background. True when it went straight to the screen; otherwise the band is repainted
    // through Qt (the whole widget when nothing is kept, so the next frame can go directly).
    bool show(const QRect &band, const std::function<void(QPainter &)> &draw);

private:
    QImage *backingImage() const;
    bool faded() const;
    // `r` (widget coordinates) in the backing store's device pixels.
    QRect inStore(const QRect &r, double ratio) const;

    QWidget *widget_;
    QImage background_; // the widget's whole area in device pixels, as its parents painted it
    QImage frame_;      // the same area, drawn afresh in the rows of each band
};

} // namespace velmora
