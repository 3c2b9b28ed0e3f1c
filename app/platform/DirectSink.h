// Puts an animation's frames into one window from a thread of the animation's own, so that a
// moving band (the sound bars) costs the main thread nothing while it moves. Made on the main
// thread, then used by one thread at a time.
#pragma once

#include <QtGlobal>

class QImage;
class QRect;

namespace velmora {

class DirectSink {
public:
    virtual ~DirectSink() = default;
    // On the main thread, before the animation's thread puts: the frames to come lie in
    // `deviceArea` (the window's device pixels), which shows `shown` now. False where the sink
    // cannot show frames there: the animation stays on the main thread.
    virtual bool begin(const QRect &deviceArea, const QImage &shown)
    {
        (void)deviceArea, (void)shown;
        return true;
    }
    // Puts `pixels` at `deviceRect` (the window's device pixels) on screen: its rows one after
    // the other, 32 bits a pixel in the server's byte order, as Qt's backing store holds them.
    // False when it cannot (the display went away): the animation goes back to the main thread.
    virtual bool put(const QRect &deviceRect, const uchar *pixels) = 0;
    // Optional, on the animation's thread in place of its first put: the frames to come only
    // slide `strip` (the area's height, at least its width) sideways under a still `overlay` (the
    // area's size), the strip's `column` at the area's left edge now; each frame is then told by
    // its column alone (slideTo). Images as put() takes them. False where the sink cannot show
    // that: the frames are put as pixels.
    virtual bool beginSlide(const QImage &strip, const QImage &overlay, int column)
    {
        (void)strip, (void)overlay, (void)column;
        return false;
    }
    // Shows the strip from `column` on. False when it cannot (the display went away).
    virtual bool slideTo(int column)
    {
        (void)column;
        return false;
    }
    // Returns once every put so far is on screen, so that what the main thread shows next cannot
    // land before it.
    virtual void settle() = 0;
    // On the main thread, once the animation was taken back and the window's backing store holds
    // what the screen shows: the window shows the area itself again.
    virtual void end() {}
};

} // namespace velmora
