// The player identifier rule: stated entry, bus name, Identity, alias.
#include "core/PlayerIdentity.h"

#include "core/BundleAliases.h"
#include "core/OutsideText.h"

namespace velmora {

QString desktopEntryFromBusName(const QString &busName)
{
    static const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
    QString id = busName.startsWith(prefix) ? busName.mid(prefix.size()) : busName;
    // Several running copies of a player share one id: "org.mpris.MediaPlayer2.vlc.instance42"
    // gives "vlc". A name without the prefix is kept whole up to that suffix.
    const qsizetype instance = id.indexOf(QLatin1String(".instance"));
    return instance < 0 ? id : id.left(instance);
}

QString playerAppID(const PlayerFacts &facts, const DesktopEntryLookup &entries)
{
    const QString stated = capOutsideText(facts.desktopEntry);
    // What the player states itself wins without being looked up among the entries.
    if (!stated.isEmpty())
        return bundleForDesktopEntry(stated);
    const QString implied = desktopEntryFromBusName(capOutsideText(facts.busName));
    // The bus name is only a guess, so it counts here only if such an entry exists. The lookup
    // functions may be unset and are tested before each call.
    if (!implied.isEmpty() && entries.has && entries.has(implied))
        return bundleForDesktopEntry(implied);
    const QString identity = capOutsideText(facts.identity);
    if (!identity.isEmpty() && entries.idNamed)
        if (const std::optional<QString> named = entries.idNamed(identity); named && !named->isEmpty())
            return bundleForDesktopEntry(*named);
    // Last resort: the unconfirmed guess, which may be empty.
    return bundleForDesktopEntry(implied);
}

} // namespace velmora
