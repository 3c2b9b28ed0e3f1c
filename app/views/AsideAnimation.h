// An animation that runs on a thread of its own while nothing but it changes in its view: each
// 1/60 s mark the thread asks the animation's frames what moved, draws that band over what the
// view's parents painted under it, and puts it on screen through the display's sink (frames that
// only slide a picture drawn once tell the sink its column instead). The main thread does not
// wake for it at all: on a VM a wake of Qt's event loop alone costs more than a
// plain program's whole frame. The main thread takes the animation back (stop) whenever anything
// else happens to the view: it repaints, hides, fades or changes what it animates.
#pragma once
#include <QImage>
#include <QPoint>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/DirectSink.h"

class QObject;

namespace velmora {

class AsideAnimation {
public:
    // What moves, as the thread sees it. Used by one thread at a time: the thread while it runs,
    // the main thread once stop() handed it back.
    class Frames {
    public:
        virtual ~Frames() = default;
        // `frames` 1/60 s marks have passed since the last call. Returns the rows of the view
        // (device pixels, from its top) to draw afresh, empty when nothing moved, and in how
        // many marks it next has something to draw; 0 marks when it cannot go on here (what it
        // draws from must be made on the main thread): the animation then goes back there.
        virtual std::pair<QRect, int> advance(int frames) = 0;
        // Draws the animation into `frame` (the view's whole area in device pixels, over what
        // its parents painted); only `rows` will be shown.
        virtual void draw(QImage &frame, const QRect &rows) = 0;

        // Frames that only slide one picture sideways under a still one (the scrolling title
        // over a plain background) may offer both, drawn once over `background` (the view's
        // area as its parents painted it): `strip` the view's height and at least its width,
        // `overlay` the view's size. Each frame is then the strip's column at the view's left
        // edge, and a sink that can move a window along the strip is spared the pixels. Null
        // images where the frames cannot be told so.
        struct Slide {
            QImage strip, overlay;
        };
        virtual Slide slide(const QImage &background) const
        {
            (void)background;
            return {};
        }
        virtual int slideColumn() const { return 0; }
    };

    // `ended` runs on the main thread, in `context`, when the thread stopped by itself: a put
    // failed (true), or the frames could not go on there (false). Take the animation back.
    AsideAnimation(std::unique_ptr<DirectSink> sink, QObject *context, std::function<void(bool failed)> ended);
    ~AsideAnimation();

    // Runs `frames` from now over `background` (what the view's parents painted under it), the
    // view showing `shown` at `origin` (the window's device pixels); both 32-bit images of the
    // same size. False when the sink cannot show the view's area: nothing runs.
    bool start(std::unique_ptr<Frames> frames, const QImage &background, const QImage &shown, QPoint origin);
    bool running() const { return frames_ != nullptr; }

    struct Stopped {
        std::unique_ptr<Frames> frames; // as the thread left them
        QImage shown;                   // the view's area as the screen now shows it
    };
    // Takes the animation back: waits out the frame being drawn and until every put is on
    // screen (one round trip to the display), so what the main thread shows next lands after it.
    Stopped stop();
    // After stop(), once the window's backing store holds what the screen shows: the window
    // shows the view's area itself again.
    void handedBack() { sink_->end(); }

private:
    void run();
    void animate(std::unique_lock<std::mutex> &lock);

    std::unique_ptr<DirectSink> sink_;
    QObject *context_; // outlives the animation
    std::function<void(bool)> ended_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    bool stopping_ = false;
    bool busy_ = false; // the thread is animating; what follows is its own until it is not
    std::unique_ptr<Frames> frames_;
    QImage background_, frame_; // the view's area in device pixels, 32 bits each
    uchar *frameBits_ = nullptr; // taken once, where each frame is written
    const uchar *backgroundBits_ = nullptr;
    QPoint origin_;
    std::thread thread_;
};

} // namespace velmora
