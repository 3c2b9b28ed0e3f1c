// The native Wayland display backend: the top space as layer surfaces, the hover ticker over the
// pointer our surfaces saw.
#include "platform/wayland/WaylandDisplay.h"

#include <QWidget>

#include "platform/wayland/WidgetSurface.h"

namespace velmora::wayland {

std::unique_ptr<HoverTicker> WaylandDisplay::startHoverTicker(int intervalMs, const Clock &clock, HoverTicker::Tick tick,
                                                              std::shared_ptr<HoverTicker::Heartbeat> heartbeat)
{
    // Wayland tells a client of the pointer only over its surfaces: no server to ask, so a
    // main-thread timer reads what they last saw (a drag held still keeps its button).
    return HoverTicker::polling(intervalMs, clock, [this] { return surfaces_.pointer(); }, std::move(tick), std::move(heartbeat));
}

void WaylandDisplay::prepare(QWidget *window, int level)
{
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    surfaces_.adopt(window, level); // a layer surface, above every window by itself
}

void WaylandDisplay::takeKeyboard(QWidget *window, std::function<void()> lost)
{
    WidgetSurface *surface = surfaces_.surfaceOf(window);
    if (!surface)
        return;
    QObject::disconnect(surface, &WidgetSurface::keyboardLeft, nullptr, nullptr);
    QObject::connect(surface, &WidgetSurface::keyboardLeft, surface, [lost = std::move(lost)] {
        if (lost)
            lost(); // another surface or window took the keyboard
    });
    surface->setKeyboard(true);
}

void WaylandDisplay::releaseKeyboard(QWidget *window)
{
    WidgetSurface *surface = surfaces_.surfaceOf(window);
    if (!surface)
        return;
    QObject::disconnect(surface, &WidgetSurface::keyboardLeft, nullptr, nullptr);
    surface->setKeyboard(false); // the compositor hands the keyboard back
}

} // namespace velmora::wayland
