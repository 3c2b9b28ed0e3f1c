// The names every MPRIS service shares: its object path and its three interfaces; and playerctl's
// mirror of the active player, which is no player of its own.
#pragma once
#include <QString>

namespace velmora::Mpris {

inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
inline const QString playerctldName = QStringLiteral("org.mpris.MediaPlayer2.playerctld");

} // namespace velmora::Mpris
