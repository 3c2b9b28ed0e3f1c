// One np_stream pass: ask the bus, choose the Now Playing player, read its artwork, build the
// line; and the rest before the next pass: a second while any player is on the bus, and while
// none is, until one comes (no line changes meanwhile). The loop around them (parent check,
// output) lives in Exports.cpp.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "linux/ArtworkSource.h"
#include "linux/MprisBus.h"
#include "logic/PlayerChoice.h"

namespace quillfeed {

class Streamer {
public:
    Streamer() { bus_.listenForNames(); }
    // The next line, ending in a line feed.
    std::string pass();
    // Waits before the next pass: a second while the last pass found a player, otherwise until a
    // player's name comes or goes, at most `idleLimitMs` (-1: no limit). Ends early when one of
    // `watched` reports anything (MprisBus::Wake::fd).
    MprisBus::Wake rest(const std::vector<pollfd> &watched, int idleLimitMs);

private:
    std::optional<std::string> bundleOf(const std::string &busName);

    MprisBus bus_;
    PlayerChooser chooser_;
    ArtworkSource artwork_;
    std::map<std::string, std::string> bundles_; // bus name -> identifier, for the names still present
    std::uint64_t previousArtHash_ = 0;
    bool sawPlayers_ = true; // until the first pass tells
};

// The player np_command acts on, chosen afresh by the same rule (playing first, else the first).
std::optional<std::string> choosePlayerOnce(MprisBus &bus);

} // namespace quillfeed
