// X11Display: what may cover a screen, read and watched through the cover watch, handed to the
// rules in global points. Off X11 (offscreen) nothing covers anything.
#include "platform/linux/X11Display.h"

#include <QGuiApplication>
#include <QScreen>

#include "base/Log.h"
#include "core/ScreenCoordinates.h"
#include "platform/Screens.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11CoverWatch.h"

namespace velmora {

void X11Display::watchCovers(std::function<void()> changed)
{
    if (x11::connection() && !x11::CoverWatch::instance().follow(std::move(changed)))
        logLine(QStringLiteral("Notch: cannot watch for full-screen windows on this display"));
}

std::vector<ScreenCover::Window> X11Display::covers() const
{
    std::vector<ScreenCover::Window> windows;
    if (!x11::connection())
        return windows;
    const QScreen *primary = QGuiApplication::primaryScreen();
    const double scale = primary ? primary->devicePixelRatio() : 1.0;
    const double top = Screens::primaryTop();
    for (const x11::CoverWatch::Seen &w : x11::CoverWatch::instance().read()) {
        const QRectF points(w.frame.x() / scale, w.frame.y() / scale, w.frame.width() / scale, w.frame.height() / scale);
        windows.push_back({fromQt(points, top), w.fullScreenState, w.overrideRedirect});
    }
    return windows;
}

} // namespace velmora
