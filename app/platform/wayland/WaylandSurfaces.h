// The surface host of the native Wayland route: Velmora's own connection to the compositor, and
// one layer surface for each window the top space adopts (the panel, the sensor). Keeps the
// pointer as those surfaces report it, for the hover timer's samples.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>
#include <mutex>

#include "platform/SurfaceHost.h"

namespace velmora::wayland {

class SurfaceToolTip;
class WaylandClient;
class WidgetSurface;

class WaylandSurfaces : public QObject, public SurfaceHost {
    Q_OBJECT
public:
    WaylandSurfaces();
    ~WaylandSurfaces() override; // no longer the active host

    // Connects to the compositor (a WAYLAND_DISPLAY name or a socket path) and becomes the active
    // host; false when no compositor answers there.
    bool open(const QByteArray &display);
    WaylandClient &client() { return *client_; }

    void adopt(QWidget *window, int level) override;
    bool isOnScreen(const QWidget *window) const override;
    bool wantsFrames(const QWidget *window) const override;
    Pointer::Sample pointer() const override;

    // The surface shown for `window`, if it was adopted.
    WidgetSurface *surfaceOf(const QWidget *window) const;

private:
    static constexpr int toolTipLevel = 1003; // above the sensor
    WidgetSurface *adoptAs(QWidget *window, int level, bool takesPointer);
    void pointerSeen(QPointF global, Qt::MouseButtons buttons);

    std::unique_ptr<WaylandClient> client_;
    std::unique_ptr<SurfaceToolTip> toolTip_;
    QHash<const QWidget *, WidgetSurface *> surfaces_; // owned as children
    mutable std::mutex pointerLock_;
    Pointer::Sample pointer_;
};

} // namespace velmora::wayland
