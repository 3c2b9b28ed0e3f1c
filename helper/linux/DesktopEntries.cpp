// Desktop entries by id and by Name, straight from the applications/ folders.
#include "linux/DesktopEntries.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quillfeed {

namespace fs = std::filesystem;

namespace {
// Larger files are skipped unread by applicationName(), so one huge file cannot hold up a search
// by name.
constexpr std::uintmax_t kMaxEntryBytes = 256 * 1024; // real entries are a few KiB

std::string trimmed(const std::string &s)
{
    // The carriage return is stripped as well, because getline leaves it at the end of lines that
    // close with CR LF.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The [Desktop Entry] group's Name of an application entry; empty for anything else.
std::string applicationName(const fs::path &path)
{
    std::error_code ec;
    // On failure file_size sets ec and returns the largest possible value, so a missing file
    // yields an empty name instead of an exception.
    if (fs::file_size(path, ec) > kMaxEntryBytes || ec)
        return {};
    std::ifstream in(path);
    std::string line, name, type;
    bool mainGroup = false, hidden = false;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Any other group header switches this off, so a Name inside an action group cannot
            // replace the entry's own Name.
            mainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (!mainGroup || eq == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, eq)), value = trimmed(line.substr(eq + 1));
        // Keys are compared whole, so a localised "Name[de]" is passed over; when a key is
        // repeated, the last value counts.
        if (key == "Name")
            name = value;
        else if (key == "Type")
            type = value;
        else if (key == "Hidden")
            hidden = value == "true";
    }
    return type == "Application" && !hidden ? name : std::string();
}
} // namespace

std::vector<std::string> xdgDataDirs()
{
    std::vector<std::string> dirs;
    const char *home = std::getenv("XDG_DATA_HOME");
    const char *user = std::getenv("HOME");
    if (home && *home)
        dirs.emplace_back(home);
    else if (user && *user)
        dirs.emplace_back(std::string(user) + "/.local/share");
    const char *system = std::getenv("XDG_DATA_DIRS");
    std::string list = system && *system ? system : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // Empty parts are dropped: "/a::/b" gives "/a" (0 to 2), nothing at 3, then "/b" (4 to 6).
    // After the last part start becomes size + 1, which ends the loop.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start)
            dirs.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

bool hasDesktopEntry(const std::string &id, const std::vector<std::string> &dirs)
{
    // A slash would let the id point outside the applications/ folder, so such an id counts as not
    // installed.
    if (id.empty() || id.find('/') != std::string::npos)
        return false;
    std::error_code ec;
    return std::any_of(dirs.begin(), dirs.end(), [&](const std::string &dir) {
        return fs::is_regular_file(fs::path(dir) / "applications" / (id + ".desktop"), ec);
    });
}

std::optional<std::string> desktopEntryNamed(const std::string &name, const std::vector<std::string> &dirs)
{
    for (const std::string &dir : dirs) {
        std::error_code ec;
        std::vector<fs::path> entries;
        // A folder that cannot be opened sets ec, which skips the loop and moves on to the next
        // data folder. Subfolders are not entered.
        for (fs::directory_iterator it(fs::path(dir) / "applications", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".desktop")
                entries.push_back(it->path());
        // Directory iteration has no defined order; sorting makes the same entry win each time
        // when two share a Name.
        std::sort(entries.begin(), entries.end());
        for (const fs::path &p : entries)
            if (applicationName(p) == name)
                return p.stem().string();
    }
    return std::nullopt;
}

} // namespace quillfeed
