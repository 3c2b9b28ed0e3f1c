// The Linux words for the computer and its services.
#include "platform/PlatformTexts.h"

namespace velmora::PlatformTexts {

QString portBusy()
{
    // The port number is fixed inside the text, so a change of port must be repeated here by hand.
    return QStringLiteral("Port 8972 is busy on this computer. Quit the app using it and try again.");
}

QString otherPlayersTitle() { return QStringLiteral("Anything else playing on this computer"); }

QString otherPlayersSubtitle()
{
    // The ellipsis is not ASCII, so the compiler must read this source as UTF-8 to keep it intact.
    return QStringLiteral("Firefox, Chromium, VLC, mpv… (every player your desktop's media controls show)");
}

QString addAppHint()
{
    return QStringLiteral("Click \"Add app…\", pick any installed app: it shows as an icon beside the player, click = launch.");
}

QString allMediaToolTip() { return QStringLiteral("All media playing on this computer"); }

// Fixed bytes: it names X11 and x86_64 even under Wayland or on another processor.
QByteArray userAgent() { return QByteArrayLiteral("Mozilla/5.0 (X11; Linux x86_64) Velmora"); }

} // namespace velmora::PlatformTexts
