// The messages of the non-track states, texts exactly as the panel shows them.
#include "core/StateMessage.h"

namespace velmora {

// Chooses the title, detail and optional button shown in place of a track by switching on the
// state's kind. appNameFor supplies the last step of the settings path when permission is missing,
// and youtubeOn decides whether the idle texts mention YouTube.
static QString appNameFor(MediaSource source)
{
    switch (source) {
    case MediaSource::spotify: return QStringLiteral("Spotify");
    case MediaSource::chrome: return QStringLiteral("Google Chrome");
    // Every source other than Spotify and Chrome is named Safari here, so a new source needs its
    // own case.
    default: return QStringLiteral("Safari");
    }
}

std::optional<StateMessage> stateMessage(const PlayerState &state, bool youtubeOn)
{
    switch (state.kind()) {
    case PlayerState::Kind::notAllowed:
        return StateMessage{QStringLiteral("Velmora needs permission"),
                            QStringLiteral("System Settings → Privacy & Security → Automation → Velmora → ") + appNameFor(state.source()),
                            std::nullopt};
    // The same split applies here: a source that is not Chrome gets the Safari instructions.
    case PlayerState::Kind::needsBrowserJS:
        return StateMessage{QStringLiteral("YouTube found, scripts blocked"),
                            state.source() == MediaSource::chrome
                                ? QStringLiteral("In Chrome: View → Developer → Allow JavaScript from Apple Events")
                                : QStringLiteral("In Safari: Develop → Allow JavaScript from Apple Events"),
                            std::nullopt};
    case PlayerState::Kind::notRunning:
        // The optional middle part brings its own leading space, so with youtubeOn false the
        // detail still reads "Open Spotify and play something".
        return StateMessage{QStringLiteral("Nothing playing"),
                            QStringLiteral("Open Spotify") + (youtubeOn ? QStringLiteral(" or a YouTube tab") : QString())
                                + QStringLiteral(" and play something"),
                            QStringLiteral("Open Spotify")};
    case PlayerState::Kind::nothingPlaying:
        return StateMessage{QStringLiteral("Nothing playing"),
                            QStringLiteral("Pick a song in Spotify") + (youtubeOn ? QStringLiteral(" or play a YouTube tab") : QString()),
                            std::nullopt};
    case PlayerState::Kind::track:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace velmora
