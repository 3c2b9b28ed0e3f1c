// Which display backend the panel works through, chosen once at start from the display route:
// the native Wayland one on the layer-shell route, X11's on every other (XWayland, and offscreen,
// where it answers without a server).
#include "base/Log.h"
#include "platform/linux/X11Display.h"
#include "platform/wayland/WaylandDisplay.h"

namespace velmora {

std::unique_ptr<DisplayBackend> DisplayBackend::forRoute(const DisplayChoice &choice)
{
    if (choice.route != DisplayRoute::nativeWayland)
        return std::make_unique<X11Display>();
    // The panel and the sensor become layer surfaces on a connection of their own; Qt's windows
    // (the settings) stay ordinary Wayland windows.
    auto display = std::make_unique<wayland::WaylandDisplay>();
    if (!display->open(qgetenv("WAYLAND_DISPLAY")))
        logLine(QStringLiteral("Notch: no Wayland connection for the panel; it cannot show"));
    return display;
}

} // namespace velmora
