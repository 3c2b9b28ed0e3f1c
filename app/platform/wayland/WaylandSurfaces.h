// The surfaces of the native Wayland route: Velmora's own connection to the compositor, and one
// layer surface for each window it adopts (the panel, the sensor, their tool tip). Keeps the
// pointer as those surfaces report it, for the hover timer's samples.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>
#include <mutex>

#include "platform/DirectSink.h"
#include "platform/Pointer.h"

class QImage;
class QRect;

namespace velmora::wayland {

class SurfaceToolTip;
class WaylandClient;
class WidgetSurface;

class WaylandSurfaces : public QObject {
    Q_OBJECT
public:
    WaylandSurfaces();
    ~WaylandSurfaces() override;

    // Connects to the compositor (a WAYLAND_DISPLAY name or a socket path); false when no
    // compositor answers there.
    bool open(const QByteArray &display);
    WaylandClient &client() { return *client_; }

    // Takes a top-level window before it is first shown: from then on it appears as a layer
    // surface at `level` (a higher level stays above a lower one), never as a Qt window.
    void adopt(QWidget *window, int level);
    // Every surface on the overlay layer (above full-screen windows) or the top layer (under them).
    void setAboveFullScreen(bool above);
    // The window's surface is configured and shows a frame.
    bool isOnScreen(const QWidget *window) const;
    // False while the window's surface holds a frame the compositor has not asked to follow.
    bool wantsFrames(const QWidget *window) const;
    // The window's backing store holds new pixels at `deviceRect` (those of `pixels`), written
    // outside a Qt paint: the surface shows them at once, or when the compositor asks for the
    // next frame. False for a window not adopted.
    bool showDirect(QWidget *window, const QRect &deviceRect, const QImage &pixels);
    // A sink that shows an animation's band over the window from the animation's own thread, on a
    // connection of its own; null for a window not adopted.
    std::unique_ptr<DirectSink> directSink(QWidget *window);
    // The pointer as our surfaces last saw it: where, in Qt global coordinates, and the buttons
    // held (known while it is over a surface and through a drag that began on one). Safe from
    // any thread.
    Pointer::Sample pointer() const;

    // The surface shown for `window`, if it was adopted.
    WidgetSurface *surfaceOf(const QWidget *window) const;

private:
    static constexpr int toolTipLevel = 1003; // above the sensor
    WidgetSurface *adoptAs(QWidget *window, int level, bool takesPointer);
    void pointerSeen(QPointF global, Qt::MouseButtons buttons);

    QByteArray display_; // as the connection was opened, for the bands' own connections
    std::unique_ptr<WaylandClient> client_;
    std::unique_ptr<SurfaceToolTip> toolTip_;
    QHash<const QWidget *, WidgetSurface *> surfaces_; // owned as children
    mutable std::mutex pointerLock_;
    Pointer::Sample pointer_;
    bool aboveFullScreen_ = true;
};

} // namespace velmora::wayland
