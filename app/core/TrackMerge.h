// Merging what the players report into one list and choosing the track to show. Pure logic:
// the inputs are the readers' latest answers, the memory is who played and who was picked.
#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "core/BrowserScan.h"
#include "core/Media.h"

namespace velmora {

// What one merge reads.
struct MergeInput {
    PlayerState spotify = PlayerState::notRunning();
    std::optional<BrowserResult> chrome;
    std::optional<BrowserResult> safari;
    QList<Track> playerTracks;        // the MPRIS players' own tracks, when system reading is on
    std::optional<Track> systemTrack; // the system's Now Playing, only when that reading is on
    bool chromeWatched = false;       // Chrome is running and its tabs are read
    bool safariWatched = false;       // Safari is running and its tabs are read
};

// What the merge remembers between polls.
struct PlayerMemory {
    QString lastPlayer = QStringLiteral("spotify");
    std::optional<QString> preferredPlayer;
    QHash<QString, bool> wasPlaying;
    QList<Track> allTracks;
};

inline constexpr int maxMergedTracks = 10;

// The identifier of the application that plays the track ("com.spotify.client", ...).
QString playerBundleID(const Track &track);

// Builds the list (at most ten), updates the memory and returns the state to show.
PlayerState mergeTracks(PlayerMemory &memory, const MergeInput &input);

} // namespace velmora
