// Words that name the computer or a service of its system (the Linux build never says "Mac"):
// each text lives once, in the file of its platform (linux/ or macos/), chosen by the build.
#pragma once
#include <QByteArray>
#include <QString>

namespace velmora::PlatformTexts {

// The sign-in's port is taken by another program.
QString portBusy();
// The settings row of the system's other players: its title and its subtitle.
QString otherPlayersTitle();
QString otherPlayersSubtitle();
// The apps card while no app is picked.
QString addAppHint();
// The player strip's button that lists every player.
QString allMediaToolTip();
// The User-Agent Velmora sends when it asks a site for its icon.
QByteArray userAgent();

} // namespace velmora::PlatformTexts
