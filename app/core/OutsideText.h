// Texts that come from other programs (titles, artists, albums, application names, addresses) are
// cut to a length a panel can show, so a player that publishes megabytes costs what any other costs.
#pragma once
#include <QString>

namespace velmora {

inline constexpr qsizetype kOutsideTextLimit = 1000;

// At most kOutsideTextLimit UTF-16 units; a cut never splits a surrogate pair.
QString capOutsideText(const QString &text);

// Addresses are never cut (a cut address names another resource): one over the limit is unused.
inline bool isWithinOutsideTextLimit(const QString &address) { return address.size() <= kOutsideTextLimit; }

} // namespace velmora
