// Desktop-entry id <-> application identifier rows.
#include "core/BundleAliases.h"

namespace velmora {

namespace {
// Translates between desktop-entry ids and application identifiers by scanning one table. Several
// ids may share an identifier, so the way back gives a list, in row order.
constexpr BundleAlias kAliases[] = {
    {"spotify", "com.spotify.client"},
    {"com.spotify.Client", "com.spotify.client"},
    {"google-chrome", "com.google.Chrome"},
    {"google-chrome-beta", "com.google.Chrome.beta"},
    {"brave-browser", "com.brave.Browser"},
    {"microsoft-edge", "com.microsoft.edgemac"},
    {"vivaldi-stable", "com.vivaldi.Vivaldi"},
    {"chromium", "org.chromium.Chromium"},
    {"firefox", "org.mozilla.firefox"},
    {"firefox-esr", "org.mozilla.firefox"},
};
} // namespace

std::span<const BundleAlias> bundleAliases()
{
    return kAliases;
}

QString bundleForDesktopEntry(const QString &desktopEntry)
{
    // The comparison is exact, including case.
    for (const BundleAlias &a : kAliases)
        if (desktopEntry == QLatin1String(a.desktopEntry))
            return QString::fromLatin1(a.bundle);
    return desktopEntry;
}

QStringList desktopEntriesForBundle(const QString &bundle)
{
    QStringList ids;
    for (const BundleAlias &a : kAliases)
        if (bundle == QLatin1String(a.bundle))
            ids << QString::fromLatin1(a.desktopEntry);
    // The identifier goes last, and only if no row supplied it: "org.mozilla.firefox" gives
    // "firefox", "firefox-esr", then itself.
    if (!ids.contains(bundle))
        ids << bundle;
    return ids;
}

} // namespace velmora
