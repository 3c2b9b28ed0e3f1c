// The display route at start.
#include "platform/DisplayStart.h"

#include <QtGlobal>

#include "platform/SessionEnvironment.h"
#ifndef Q_OS_MACOS
#include "platform/wayland/LayerShellProbe.h"
#endif

namespace velmora::DisplayStart {

namespace {
// A compositor still busy starting the session answers late; one that never answers costs this
// once, before anything is shown.
constexpr int probeMs = 2000;
} // namespace

DisplayChoice choose(bool forceXWayland)
{
    DisplayFacts facts{qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE"), qgetenv("WAYLAND_DISPLAY"),
                       qgetenv("DISPLAY"), forceXWayland, std::nullopt};
#ifndef Q_OS_MACOS
    if (layerShellMatters(facts))
        facts.layerShell = LayerShellProbe::offersLayerShell(facts.waylandDisplay, probeMs);
#endif
    const DisplayChoice choice = chooseDisplayRoute(facts);
    if (!choice.qtPlatform.isEmpty())
        SessionEnvironment::setOwn("QT_QPA_PLATFORM", choice.qtPlatform);
    return choice;
}

} // namespace velmora::DisplayStart
