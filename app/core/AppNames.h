// Display names for application identifiers. Pure: the workspace lookup happens elsewhere.
#pragma once
#include <QString>

namespace velmora {

// A name the workspace reported, with every ".app" removed.
QString cleanedAppName(const QString &name);

// The name when the workspace knows no such application: the last non-empty piece of the
// identifier split at ".", each word capitalised ("com.example.fooplayer" gives "Fooplayer");
// an identifier with no non-empty piece comes back unchanged.
QString fallbackAppName(const QString &identifier);

} // namespace velmora
