// Reading the tab look-up answers: which tab of the list has the player's title, and the host
// of the playing tab's address. Pure: text in, host out.
#pragma once
#include <QString>
#include <optional>

namespace velmora {

// The title a tab is looked for by: lower case, blanks and tabs trimmed from both ends.
QString wantedTabTitle(const QString &title);

// A tab matches when its lower-case title contains `wanted`, or when `wanted` has at least 9
// characters and contains the lower-case title, which has at least 9 characters too.
bool tabTitleMatches(const QString &wanted, const QString &tabTitle);

// The tab list (records ended by character 30, address and title separated by character 31):
// the host of the first matching tab whose address has one. Malformed records are skipped.
std::optional<QString> hostOfMatchingTab(const QString &tabList, const QString &wanted);

// The playing-tab script's answer: the host of the address, none when it has none.
std::optional<QString> hostOfPlayingTab(const QString &answer);

} // namespace velmora
