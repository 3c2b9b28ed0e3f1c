// The installed desktop entries Quillfeed needs to name a player: whether an id is installed and
// which entry carries a given Name, read from the XDG data folders' applications/. Blocks on
// files: only asked when a player states no desktop entry, once per player.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace quillfeed {

// $XDG_DATA_HOME (or ~/.local/share), then $XDG_DATA_DIRS (or /usr/local/share:/usr/share).
std::vector<std::string> xdgDataDirs();

// True when some data folder has applications/<id>.desktop.
bool hasDesktopEntry(const std::string &id, const std::vector<std::string> &dirs = xdgDataDirs());

// The id of the first application entry (data folder order, then file name order) whose
// unlocalised Name equals `name`; none when there is none.
std::optional<std::string> desktopEntryNamed(const std::string &name, const std::vector<std::string> &dirs = xdgDataDirs());

} // namespace quillfeed
