// Chooses the Now Playing player among the MPRIS players of one pass. Pure: it only remembers
// what earlier passes saw; it never talks to the bus.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillfeed {

enum class Playback { unknown, playing, notPlaying };

struct PlayerStatus {
    std::string name; // the bus name
    Playback playback = Playback::unknown;
};

class PlayerChooser {
public:
    // The player that most recently started playing; else the last one chosen while it still
    // exists; else the first. `players` is in a stable order (sorted names). None when empty.
    std::optional<std::string> choose(const std::vector<PlayerStatus> &players);

private:
    struct Seen {
        bool playing = false;
        std::uint64_t startedAt = 0; // pass number of the latest start; 0 = never seen starting
    };
    std::map<std::string, Seen> seen_;
    std::string last_;
    std::uint64_t pass_ = 0;
};

} // namespace quillfeed
