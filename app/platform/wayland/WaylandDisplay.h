// The display backend of the native Wayland route, over the layer surfaces (WaylandSurfaces):
// the panel's windows are adopted as layer surfaces, above every ordinary window by themselves:
// on the overlay layer, never covered, with "show"; on the top layer, which the compositor keeps
// under full-screen windows, with "hide"; the compositor always blends; the pointer is known only as our
// surfaces saw it, and the compositor paces each surface's frames. A panel opened for the
// keyboard asks for it through its layer surface.
#pragma once
#include <QByteArray>

#include "platform/DisplayBackend.h"
#include "platform/wayland/WaylandSurfaces.h"

namespace velmora::wayland {

class WaylandDisplay : public DisplayBackend {
public:
    // Connects to the compositor (a WAYLAND_DISPLAY name or a socket path); false when none
    // answers there.
    bool open(const QByteArray &display) { return surfaces_.open(display); }

    Pointer::Sample pointer() const override { return surfaces_.pointer(); }
    bool pointerFollowsEverywhere() const override { return false; }
    std::unique_ptr<HoverTicker> startHoverTicker(int intervalMs, const Clock &clock, HoverTicker::Tick tick,
                                                  std::shared_ptr<HoverTicker::Heartbeat> heartbeat) override;

    void prepare(QWidget *window, int level) override;
    void raise(QWidget *) override {} // a layer surface stays above every window by itself

    bool compositorRunning() const override { return true; }
    bool isOnScreen(const QWidget *window) const override { return surfaces_.isOnScreen(window); }
    std::optional<std::vector<CoveringWindow>> windowsAbove(const QWidget *) const override
    {
        return std::vector<CoveringWindow>{}; // the compositor does not tell
    }

    bool wantsFrames(const QWidget *window) const override { return surfaces_.wantsFrames(window); }
    // The surface copies the band from the backing store and damages only it.
    bool showDirect(QWidget *window, const QRect &deviceRect, const QImage &pixels) override
    {
        return surfaces_.showDirect(window, deviceRect, pixels);
    }
    // The bands go on a connection of their own, from the animation's thread.
    std::unique_ptr<DirectSink> directSink(QWidget *window) override { return surfaces_.directSink(window); }
    void setAboveFullScreen(bool above) override { surfaces_.setAboveFullScreen(above); }

    // The layer surface asks for the keyboard only while the panel holds it.
    void takeKeyboard(QWidget *window, std::function<void()> lost) override;
    void releaseKeyboard(QWidget *window) override;

private:
    WaylandSurfaces surfaces_;
};

} // namespace velmora::wayland
