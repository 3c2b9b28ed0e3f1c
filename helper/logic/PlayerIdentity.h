// Which application an MPRIS player belongs to, from what its service states. Pure: the desktop
// entries are asked through the lookup it is given. The application applies the same rule
// (app/core/PlayerIdentity); both are tested with the same cases.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace quillfeed {

struct PlayerFacts {
    std::string busName;      // "org.mpris.MediaPlayer2.chromium.instance4242"
    std::string desktopEntry; // the DesktopEntry property; empty when it has none
    std::string identity;     // the Identity property; empty when it has none
};

// The installed desktop entries, by id and by Name.
struct DesktopEntryLookup {
    std::function<bool(const std::string &id)> has;
    std::function<std::optional<std::string>(const std::string &name)> idNamed;
};

// The stated desktop entry; without one, the id the bus name implies when an entry has that id,
// else the entry whose Name equals Identity, else the implied id; then the alias table.
std::string playerBundle(const PlayerFacts &facts, const DesktopEntryLookup &entries);

} // namespace quillfeed
