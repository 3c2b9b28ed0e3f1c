// The native Wayland display backend: the top space as layer surfaces, the hover ticker over the
// pointer our surfaces saw.
#include "platform/wayland/WaylandDisplay.h"

#include <QWidget>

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

} // namespace velmora::wayland
