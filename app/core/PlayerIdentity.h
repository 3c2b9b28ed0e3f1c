// Which application an MPRIS player belongs to, from what its service states. Pure: the desktop
// entries are asked through the lookup it is given. Quillfeed applies the same rule
// (helper/logic/PlayerIdentity); both are tested with the same cases.
#pragma once
#include <QString>
#include <functional>
#include <optional>

namespace velmora {

// What a player's service says about itself.
struct PlayerFacts {
    QString busName;      // "org.mpris.MediaPlayer2.chromium.instance4242"
    QString desktopEntry; // the DesktopEntry property; empty when it has none
    QString identity;     // the Identity property ("Chromium"); empty when it has none
};

// The installed desktop entries, by id and by Name.
struct DesktopEntryLookup {
    std::function<bool(const QString &id)> has;
    std::function<std::optional<QString>(const QString &name)> idNamed;
};

// The bus name without "org.mpris.MediaPlayer2." and without ".instance..." and what follows.
QString desktopEntryFromBusName(const QString &busName);

// The application identifier: the stated desktop entry; without one, the id the bus name implies
// when an entry has that id, else the entry whose Name equals Identity, else the implied id;
// then the alias table ("chromium" gives "org.chromium.Chromium").
QString playerAppID(const PlayerFacts &facts, const DesktopEntryLookup &entries);

} // namespace velmora
