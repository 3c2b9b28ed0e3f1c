// The display backend of the native Wayland route, over the layer surfaces (WaylandSurfaces):
// the panel's windows are adopted as surfaces on the overlay layer, above every window by
// themselves and never covered; the compositor always blends; the pointer is known only as our
// surfaces saw it, and the compositor paces each surface's frames. A panel opened for the keyboard
// asks for it through its layer surface.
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
    std::unique_ptr<HoverTicker> startHoverTicker(int intervalMs, const Clock &clock, HoverTicker::Tick tick) override;

    void prepare(QWidget *window, int level) override;
    void raise(QWidget *) override {} // a layer surface stays above every window by itself

    bool compositorRunning() const override { return true; }
    bool isOnScreen(const QWidget *window) const override { return surfaces_.isOnScreen(window); }
    std::optional<std::vector<CoveringWindow>> windowsAbove(const QWidget *) const override
    {
        return std::vector<CoveringWindow>{}; // nothing lies above the overlay layer
    }

    bool wantsFrames(const QWidget *window) const override { return surfaces_.wantsFrames(window); }

    // The layer surface asks for the keyboard only while the panel holds it.
    void takeKeyboard(QWidget *window, std::function<void()> lost) override;
    void releaseKeyboard(QWidget *window) override;

private:
    WaylandSurfaces surfaces_;
};

} // namespace velmora::wayland
