// The Now Playing rule: latest start wins, then the previous choice, then the first player.
#include "logic/PlayerChoice.h"

namespace quillfeed {

std::optional<std::string> PlayerChooser::choose(const std::vector<PlayerStatus> &players)
{
    ++pass_;
    std::map<std::string, Seen> now;
    const PlayerStatus *best = nullptr;
    std::uint64_t bestStart = 0;
    bool lastExists = false;
    for (const PlayerStatus &p : players) {
        Seen s;
        auto before = seen_.find(p.name);
        if (before != seen_.end())
            s = before->second;
        // An unanswered question is no transition: the player keeps what it had.
        if (p.playback != Playback::unknown) {
            const bool playing = p.playback == Playback::playing;
            if (playing && !s.playing)
                s.startedAt = pass_;
            s.playing = playing;
        }
        if (p.playback == Playback::playing && (!best || s.startedAt > bestStart)) {
            best = &p;
            bestStart = s.startedAt;
        }
        lastExists = lastExists || p.name == last_;
        now[p.name] = s;
    }
    seen_ = std::move(now);
    if (best)
        last_ = best->name;
    else if (!lastExists)
        last_ = players.empty() ? std::string() : players.front().name;
    if (last_.empty())
        return std::nullopt;
    return last_;
}

} // namespace quillfeed
