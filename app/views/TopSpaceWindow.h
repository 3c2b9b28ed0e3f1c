// A top-level window of the panel's that lives in the top space at its own level (the panel, the
// sensor): prepared through the display backend before it is first shown, brought to the top
// through it, translucent where a compositor blends. The frame timers of the animations drawn in
// it ask it whether its surface wants frames.
#pragma once
#include <QWidget>
#include <memory>

#include "platform/DirectSink.h"

namespace velmora {

class DisplayBackend;

class TopSpaceWindow : public QWidget {
public:
    TopSpaceWindow(DisplayBackend &display, int level);

    // Shows the window without activating it, above every ordinary window.
    void showOnTop();

    // Whether the window's surface wants the next frame; false while the compositor has not
    // asked to follow the last one (animations drawn in it wait).
    bool wantsFrames() const;
    // Puts `pixels` at `deviceRect` of the window on screen at once, past Qt's repaint (they are
    // in the backing store already); false where the display cannot.
    bool showDirect(const QRect &deviceRect, const QImage &pixels);
    // A sink that puts frames into this window from an animation's own thread; null where the
    // display cannot.
    std::unique_ptr<DirectSink> directSink();

    // The window of `widget`, when it is one of these; null otherwise.
    static const TopSpaceWindow *of(const QWidget *widget);
    static TopSpaceWindow *of(QWidget *widget);

protected:
    // A compositor blended the window when it was made; without one translucent pixels show black.
    bool translucent() const { return translucent_; }

private:
    DisplayBackend &display_;
    bool translucent_;
};

} // namespace velmora
