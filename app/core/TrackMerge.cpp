// The merge: candidate order, the playing memory, the choice rules and the problem report.
#include "core/TrackMerge.h"

#include <functional>

namespace velmora {

// Merges the players' reports into one track list and picks the track to show. mergeTracks builds
// the list through candidates, compares it with the PlayerMemory of the previous call, chooses by
// falling priority and writes the memory back. With an empty list, problemOrIdle supplies the
// state instead. The caller must pass the same memory each time, since takeovers are seen only by
// comparing two calls.
QString playerBundleID(const Track &track)
{
    switch (track.source) {
    case MediaSource::spotify: return QStringLiteral("com.spotify.client");
    case MediaSource::chrome: return QStringLiteral("com.google.Chrome");
    case MediaSource::safari: return QStringLiteral("com.apple.Safari");
    case MediaSource::system: return track.appID;
    }
    return {};
}

namespace {

// The order matters twice: the first entry is the last-resort choice, and the cap at the end cuts
// from the tail, so system tracks go first.
QList<Track> candidates(const MergeInput &input)
{
    QList<Track> list;
    if (input.spotify.isTrack())
        list << input.spotify.track();
    if (input.chrome)
        list << input.chrome->tracks;
    if (input.safari)
        list << input.safari->tracks;
    // The system's tracks follow; the copy of a player that already has a track of its own (the
    // Now Playing line's copy of a listed MPRIS player, say) is dropped.
    const auto add = [&list](const Track &system) {
        // The list grows with each accepted track, so a later system track is also checked against
        // the earlier ones.
        const bool alreadyListed = std::any_of(list.cbegin(), list.cend(),
                                               [&](const Track &t) { return playerBundleID(t) == system.appID; });
        if (!alreadyListed)
            list << system;
    };
    for (const Track &t : input.playerTracks)
        add(t);
    if (input.systemTrack)
        add(*input.systemTrack);
    return list.mid(0, maxMergedTracks);
}

// The pointer refers into the list passed in, so that list must outlive it and stay unmodified.
const Track *firstWhere(const QList<Track> &list, const std::function<bool(const Track &)> &test)
{
    for (const Track &t : list)
        if (test(t))
            return &t;
    return nullptr;
}

PlayerState problemOrIdle(const MergeInput &input)
{
    QList<PlayerState> states{input.spotify};
    for (const auto &browser : {input.chrome, input.safari})
        if (browser && browser->problem)
            states << *browser->problem;
    // The kind is the outer loop, so a browser's notAllowed comes before a needsBrowserJS from
    // spotify; within one kind the order is spotify, chrome, safari.
    for (PlayerState::Kind kind : {PlayerState::Kind::notAllowed, PlayerState::Kind::needsBrowserJS})
        for (const PlayerState &s : states)
            if (s.kind() == kind)
                return s;
    if (input.spotify.kind() != PlayerState::Kind::notRunning)
        return PlayerState::nothingPlaying();
    if (input.chromeWatched || input.safariWatched)
        return PlayerState::nothingPlaying();
    return PlayerState::notRunning();
}

} // namespace

PlayerState mergeTracks(PlayerMemory &memory, const MergeInput &input)
{
    const QList<Track> list = candidates(input);

    // A player that has just started playing takes over from the one the user picked.
    for (const Track &t : list) {
        if (!t.isPlaying)
            continue;
        // Only a change from known and paused to playing clears the pick. A player seen for the
        // first time has no entry and leaves it alone.
        const auto was = memory.wasPlaying.constFind(t.playerID());
        if (was != memory.wasPlaying.cend() && !was.value() && memory.preferredPlayer
            && *memory.preferredPlayer != t.playerID())
            memory.preferredPlayer.reset();
    }

    // A player can have several tracks; the first in the list decides its playing flag.
    QHash<QString, bool> playing;
    for (const Track &t : list)
        if (!playing.contains(t.playerID()))
            playing.insert(t.playerID(), t.isPlaying);
    // Replaced only after the comparison above, which needs the old flags. Players no longer
    // listed are forgotten and count as new when they return.
    memory.wasPlaying = playing;

    // A pick whose player has no track in the capped list is dropped, not kept for its return.
    if (memory.preferredPlayer && !playing.contains(*memory.preferredPlayer))
        memory.preferredPlayer.reset();

    // This is a reference into the memory, so lastPlayer must not be written until the choice is
    // made.
    const QString &last = memory.lastPlayer;
    const Track *chosen = nullptr;
    if (memory.preferredPlayer) {
        const QString preferred = *memory.preferredPlayer;
        chosen = firstWhere(list, [&](const Track &t) { return t.playerID() == preferred; });
    }
    // Without a pick, the last shown player wins if it plays, then the first playing track, then
    // the last player even when paused, then the first entry. This keeps the display from jumping
    // between two playing players.
    if (!chosen)
        chosen = firstWhere(list, [&](const Track &t) { return t.isPlaying && t.playerID() == last; });
    if (!chosen)
        chosen = firstWhere(list, [](const Track &t) { return t.isPlaying; });
    if (!chosen)
        chosen = firstWhere(list, [&](const Track &t) { return t.playerID() == last; });
    if (!chosen && !list.isEmpty())
        chosen = &list.first();

    memory.allTracks = list;
    if (chosen) {
        memory.lastPlayer = chosen->playerID();
        return PlayerState::playing(*chosen);
    }
    // lastPlayer is left as it was, so that player is still favoured when tracks come back.
    return problemOrIdle(input);
}

} // namespace velmora
