// The alias table between Linux desktop-entry ids and the application identifiers Velmora
// compares (Spotify, Chrome and the browsers keep their macOS identifiers). Pure.
// Quillfeed keeps an identical table (helper/logic/BundleAliases); a test compares them.
#pragma once
#include <QString>
#include <QStringList>
#include <span>

namespace velmora {

struct BundleAlias {
    const char *desktopEntry;
    const char *bundle;
};

std::span<const BundleAlias> bundleAliases();

// Its alias when it has one, else the id itself.
QString bundleForDesktopEntry(const QString &desktopEntry);

// The desktop-entry ids that may stand for `bundle`: every aliased id, then the identifier
// itself (a Flatpak or a plain desktop id).
QStringList desktopEntriesForBundle(const QString &bundle);

} // namespace velmora
