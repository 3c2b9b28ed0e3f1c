// The macOS words for the computer and its services (built only for macOS).
#include "platform/PlatformTexts.h"

namespace velmora::PlatformTexts {

// Supplies the fixed macOS wording and the user agent as compile-time literals, so calls share no
// state and need no order. The port number is part of its sentence and does not follow a change
// made elsewhere.
QString portBusy() { return QStringLiteral("Port 8972 is busy on this Mac. Quit the app using it and try again."); }

QString otherPlayersTitle() { return QStringLiteral("Anything else playing on the Mac"); }

QString otherPlayersSubtitle() { return QStringLiteral("Chrome, Safari, VLC, Apple Music… (what Control Center shows)"); }

QString addAppHint()
{
    return QStringLiteral("Click \"Add app…\", pick any app on this Mac: it shows as an icon beside the player, click = launch.");
}

QString allMediaToolTip() { return QStringLiteral("All media playing on this Mac"); }

QByteArray userAgent() { return QByteArrayLiteral("Mozilla/5.0 (Macintosh) Velmora"); }

} // namespace velmora::PlatformTexts
