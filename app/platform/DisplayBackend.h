// What the panel needs of the display, one backend per route, chosen once at start: where the
// pointer is, the top space (each window at its level, raised above the windows people work in),
// the window facts the repair reads, and whether a window's surface wants frames. X11 (and
// XWayland, and offscreen) in linux/X11Display, the native Wayland route in wayland/WaylandDisplay.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/Clock.h"
#include "core/CoveringWindows.h"
#include "core/DisplayRoute.h"
#include "core/ScreenCover.h"
#include "platform/DirectSink.h"
#include "platform/HoverTicker.h"
#include "platform/Pointer.h"

class QImage;
class QRect;
class QWidget;

namespace velmora {

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    // The backend of `choice`'s route, made after the application object and before the panel;
    // it outlives every window it prepared. On the native Wayland route it connects to the
    // compositor (a log line says so when none answers: the panel cannot show).
    static std::unique_ptr<DisplayBackend> forRoute(const DisplayChoice &choice);

    // The pointer: one reading, cheap enough for a 30 ms timer.
    virtual Pointer::Sample pointer() const = 0;
    // Whether a reading places the pointer anywhere on the screen. False where the display tells
    // of the pointer only while it is over one of our windows (XWayland, native Wayland): there
    // only our windows' own events say where it is.
    virtual bool pointerFollowsEverywhere() const = 0;
    // The hover timer's clock and eyes over this display's pointer (HoverTicker).
    virtual std::unique_ptr<HoverTicker> startHoverTicker(int intervalMs, const Clock &clock, HoverTicker::Tick tick,
                                                          std::shared_ptr<HoverTicker::Heartbeat> heartbeat = {}) = 0;

    // The top space. Before a window is first shown: its window flags and its level there (the
    // panel 1001, the sensor 1002 above it); a window of a higher level always stays above one
    // of a lower level.
    virtual void prepare(QWidget *window, int level) = 0;
    // Brings the window to the top again, below the top space's windows of higher levels. Called
    // after every re-front; a window that has never been on screen is skipped.
    virtual void raise(QWidget *window) = 0;

    // A compositor runs, so translucent windows blend with what lies below them.
    virtual bool compositorRunning() const = 0;
    // The window is mapped, and some part of it lies on the screen and is not covered by another
    // program's window stacked above it.
    virtual bool isOnScreen(const QWidget *window) const = 0;
    // Other programs' windows stacked above `window` (all of them while it was never shown),
    // topmost first, with their owners and levels; none when the display cannot tell. One read
    // of the whole stack: only for log lines.
    virtual std::optional<std::vector<CoveringWindow>> windowsAbove(const QWidget *window) const = 0;

    // Full screen and lockers. The windows that may cover a screen (full-screen windows, other
    // programs' unmanaged windows over a whole screen), frames in global points, bottom-left
    // origin; empty where the display cannot tell (the native Wayland route, where the layer
    // decides). `changed` runs on the main thread, from the display's own events (never a poll),
    // whenever the list may have changed; one watcher.
    virtual void watchCovers(std::function<void()> changed) { (void)changed; }
    virtual std::vector<ScreenCover::Window> covers() const { return {}; }
    // Whether the windows stay above full-screen windows ("show") or under them ("hide"), where
    // the compositor stacks them by layer; elsewhere the panel steps aside by itself.
    virtual void setAboveFullScreen(bool above) { (void)above; }

    // False while the window's surface holds a frame the compositor has not asked to follow (a
    // hidden or sleeping output): animations drawn in it wait. Always true where nothing paces.
    virtual bool wantsFrames(const QWidget *window) const = 0;
    // Puts `pixels` at `deviceRect` (the window's device pixels) on screen at once, past Qt's
    // repaint: for an animation's small band, whose pixels the caller has already written into
    // the window's backing store as well. False where it cannot; the caller repaints through Qt.
    virtual bool showDirect(QWidget *window, const QRect &deviceRect, const QImage &pixels)
    {
        (void)window, (void)deviceRect, (void)pixels;
        return false;
    }
    // A sink that puts frames into `window` from another thread, for an animation that runs on a
    // thread of its own; null where the display cannot, or where a compositor paces the frames.
    virtual std::unique_ptr<DirectSink> directSink(QWidget *window)
    {
        (void)window;
        return nullptr;
    }

    // The keyboard, for a panel opened by `velmora --panel`: `window` takes the keyboard focus
    // (it never does otherwise) until `releaseKeyboard`, which hands it back to where it was.
    // `lost` runs when the focus went elsewhere meanwhile (a click on another window). A display
    // that cannot give focus (offscreen) does nothing.
    virtual void takeKeyboard(QWidget *window, std::function<void()> lost) { (void)window, (void)lost; }
    virtual void releaseKeyboard(QWidget *window) { (void)window; }
};

} // namespace velmora
