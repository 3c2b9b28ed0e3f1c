// One np_stream pass: ask the bus, choose the Now Playing player, read its artwork, build the
// line. The loop around it (timing, parent check, output) lives in Exports.cpp.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "linux/ArtworkSource.h"
#include "linux/MprisBus.h"
#include "logic/PlayerChoice.h"

namespace quillfeed {

class Streamer {
public:
    // The next line, ending in a line feed.
    std::string pass();

private:
    std::optional<std::string> bundleOf(const std::string &busName);

    MprisBus bus_;
    PlayerChooser chooser_;
    ArtworkSource artwork_;
    std::map<std::string, std::string> bundles_; // bus name -> identifier, for the names still present
    std::uint64_t previousArtHash_ = 0;
};

// The player np_command acts on, chosen afresh by the same rule (playing first, else the first).
std::optional<std::string> choosePlayerOnce(MprisBus &bus);

} // namespace quillfeed
