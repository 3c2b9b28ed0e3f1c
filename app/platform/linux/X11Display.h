// The display backend on X11 (and XWayland, and offscreen, where no X server answers): the
// pointer through XQueryPointer (X11Pointer), the top space of override-redirect windows
// (X11TopSpace), the window facts from the root window's stack (X11WindowSystem) and the hover
// ticker's own X connection (X11HoverTicker), and the keyboard focus for `velmora --panel`
// (X11Keyboard). Nothing paces frames here.
#pragma once
#include "platform/DisplayBackend.h"

namespace velmora {

class X11Display : public DisplayBackend {
public:
    Pointer::Sample pointer() const override;
    bool pointerFollowsEverywhere() const override;
    std::unique_ptr<HoverTicker> startHoverTicker(int intervalMs, const Clock &clock, HoverTicker::Tick tick,
                                                  std::shared_ptr<HoverTicker::Heartbeat> heartbeat) override;

    void prepare(QWidget *window, int level) override;
    void raise(QWidget *window) override;

    bool compositorRunning() const override;
    bool isOnScreen(const QWidget *window) const override;
    std::optional<std::vector<CoveringWindow>> windowsAbove(const QWidget *window) const override;

    bool wantsFrames(const QWidget *) const override { return true; }
    // X11DirectPaint.cpp: one PutImage on Qt's connection.
    bool showDirect(QWidget *window, const QRect &deviceRect, const QImage &pixels) override;
    // X11DirectSink.cpp: a connection of the sink's own, opened by its thread.
    std::unique_ptr<DirectSink> directSink(QWidget *window) override;

    // X11Covers.cpp: the active full-screen window and unmanaged windows, from X11CoverWatch.
    void watchCovers(std::function<void()> changed) override;
    std::vector<ScreenCover::Window> covers() const override;
    // X11Keyboard.cpp.
    void takeKeyboard(QWidget *window, std::function<void()> lost) override;
    void releaseKeyboard(QWidget *window) override;
};

} // namespace velmora
