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
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>

#include "views/AsideAnimation.h"

class QPainter;
class QPaintEvent;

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

    // Hands the animation to a thread of its own, where the display can put from one (X11): its
    // frames then cost the main thread nothing. Only where `show` would go straight to the
    // screen; true when it runs aside now. `ended` runs on the main thread when the thread
    // stopped by itself (a put failed, or the frames could not go on there): the view takes the
    // animation back and goes on itself.
    bool runAside(std::unique_ptr<AsideAnimation::Frames> frames, std::function<void()> ended);
    bool runsAside() const { return aside_ && aside_->running(); }
    // Takes the animation back from its thread; the backing store gets the frame the screen
    // shows, but for `repainting` (widget coordinates), which Qt is painting afresh. Null when
    // it did not run aside.
    std::unique_ptr<AsideAnimation::Frames> takeBack(const QRegion &repainting = {});

private:
    // The backing store and the widget's area in it, when a frame can go straight to the screen.
    QImage *storeToShowIn(QRect &whole) const;
    QImage *backingImage() const;
    bool faded() const;
    // `r` (widget coordinates) in the backing store's device pixels.
    QRect inStore(const QRect &r, double ratio) const;

    QWidget *widget_;
    QImage background_; // the widget's whole area in device pixels, as its parents painted it
    QImage frame_;      // the same area, drawn afresh in the rows of each band
    std::unique_ptr<AsideAnimation> aside_;
    WId asideWindow_ = 0; // the native window aside_ puts into, or that offers no sink
    bool asideFailed_ = false;
    std::function<void()> onAsideEnded_;
};

} // namespace velmora
