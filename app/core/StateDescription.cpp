// PlayerState descriptions for the log.
#include "core/StateDescription.h"

namespace velmora {

// Turns a PlayerState into short log text by switching on its kind, and reads the track only in
// the track case.
QString describe(const PlayerState &s)
{
    switch (s.kind()) {
    case PlayerState::Kind::notAllowed:
        return QStringLiteral("notAllowed(%1)").arg(rawValue(s.source()));
    case PlayerState::Kind::needsBrowserJS:
        return QStringLiteral("needsBrowserJS(%1)").arg(rawValue(s.source()));
    case PlayerState::Kind::track:
        // One arg() call fills all three places in a single pass, so a title containing "%3" stays
        // as it is.
        return QStringLiteral("track(%1: %2 by %3)").arg(rawValue(s.track().source), s.track().name, s.track().artist);
    case PlayerState::Kind::notRunning:
        return QStringLiteral("notRunning");
    case PlayerState::Kind::nothingPlaying:
        return QStringLiteral("nothingPlaying");
    }
    return {};
}

} // namespace velmora
