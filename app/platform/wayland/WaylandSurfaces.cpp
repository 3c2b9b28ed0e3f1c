// The native Wayland route's surfaces.
#include "platform/wayland/WaylandSurfaces.h"

#include <QRectF>
#include <QWidget>

#include "base/Log.h"
#include "platform/wayland/SurfaceToolTip.h"
#include "platform/wayland/WaylandDirectSink.h"
#include "platform/wayland/WaylandClient.h"
#include "platform/wayland/WidgetSurface.h"

namespace velmora::wayland {

// The client exists from the start, still unconnected, so client() and adoptAs() can dereference
// it at any time.
WaylandSurfaces::WaylandSurfaces() : client_(std::make_unique<WaylandClient>()) {}

WaylandSurfaces::~WaylandSurfaces()
{
    toolTip_.reset();
    // Left to ~QObject, these children would be deleted only after the client_ member had gone.
    qDeleteAll(surfaces_); // before the connection they draw through
    surfaces_.clear();
}

bool WaylandSurfaces::open(const QByteArray &display)
{
    if (!client_->open(display))
        return false;
    display_ = display;
    connect(client_.get(), &WaylandClient::lost, this, [] { logLine(QStringLiteral("Notch: the compositor closed our Wayland connection")); });
    toolTip_ = std::make_unique<SurfaceToolTip>([this](QWidget *label) { adoptAs(label, toolTipLevel, false); });
    return true;
}

void WaylandSurfaces::adopt(QWidget *window, int level) { adoptAs(window, level, true); }

// Keeps one surface per window: adopting a window again returns the existing surface and ignores
// the new level and takesPointer.
WidgetSurface *WaylandSurfaces::adoptAs(QWidget *window, int level, bool takesPointer)
{
    if (WidgetSurface *known = surfaces_.value(window))
        return known;
    auto *surface = new WidgetSurface(window, *client_, "velmora-" + QByteArray::number(level), takesPointer);
    surface->setParent(this);
    // Follows the current setting, so a window adopted after setAboveFullScreen() lands on the
    // same layer as the rest.
    surface->setLayer(aboveFullScreen_ ? LayerSurface::Layer::overlay : LayerSurface::Layer::top);
    surfaces_.insert(window, surface);
    connect(surface, &WidgetSurface::pointerSeen, this, [this, window](QPointF global, Qt::MouseButtons buttons) {
        pointerSeen(global, buttons);
        if (toolTip_)
            toolTip_->pointerAt(window, global, buttons);
    });
    connect(surface, &WidgetSurface::pointerLeft, this, [this] {
        if (toolTip_)
            toolTip_->pointerGone();
    });
    // The connection's context is this object, not the window, hence the QPointer check before the
    // title is read.
    connect(surface, &WidgetSurface::remade, this, [window = QPointer<QWidget>(window)] {
        if (window)
            logLine(QStringLiteral("Notch: the compositor closed the surface of %1; made it again").arg(window->windowTitle()));
    });
    // take() removes the entry before the delete, so the destructor cannot delete the surface
    // twice. By now the window is only a key and must not be used as a widget.
    connect(window, &QObject::destroyed, this, [this, window] { delete surfaces_.take(window); });
    return surface;
}

void WaylandSurfaces::setAboveFullScreen(bool above)
{
    aboveFullScreen_ = above;
    for (WidgetSurface *surface : std::as_const(surfaces_))
        surface->setLayer(above ? LayerSurface::Layer::overlay : LayerSurface::Layer::top);
}

bool WaylandSurfaces::isOnScreen(const QWidget *window) const
{
    const WidgetSurface *surface = surfaceOf(window);
    return surface && window->isVisible() && surface->isMapped();
}

// A window that was never adopted has nothing to hold it back, so it gets true.
bool WaylandSurfaces::wantsFrames(const QWidget *window) const
{
    const WidgetSurface *surface = surfaceOf(window);
    return !surface || !surface->stalled();
}

bool WaylandSurfaces::showDirect(QWidget *window, const QRect &deviceRect, const QImage &)
{
    WidgetSurface *surface = surfaceOf(window);
    if (!surface)
        return false;
    const double ratio = window->devicePixelRatioF(); // the backing store's
    // Converts device pixels to logical ones and rounds outwards, so no changed pixel is missed:
    // at ratio 2, x 3 and width 4 become 1.5 and 2, then x 1 and width 3.
    surface->paintedDirectly(QRectF(deviceRect.x() / ratio, deviceRect.y() / ratio, deviceRect.width() / ratio,
                            deviceRect.height() / ratio).toAlignedRect());
    return true;
}

std::unique_ptr<DirectSink> WaylandSurfaces::directSink(QWidget *window)
{
    WidgetSurface *surface = surfaceOf(window);
    if (!surface)
        return nullptr;
    return std::make_unique<WaylandDirectSink>(display_, window, surface);
}

Pointer::Sample WaylandSurfaces::pointer() const
{
    std::lock_guard lock(pointerLock_);
    return pointer_;
}

WidgetSurface *WaylandSurfaces::surfaceOf(const QWidget *window) const { return surfaces_.value(window); }

// Position and buttons are replaced under one lock, so pointer() never pairs an old position with
// new buttons.
void WaylandSurfaces::pointerSeen(QPointF global, Qt::MouseButtons buttons)
{
    std::lock_guard lock(pointerLock_);
    pointer_ = {global, Pointer::buttonBits(buttons)};
}

} // namespace velmora::wayland
