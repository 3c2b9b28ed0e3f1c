// Texts a player publishes (title, artist, album, identifiers) are cut to a length a panel can
// show before they go into a line, so a player that publishes megabytes costs what any other costs.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace quillfeed {

// Characters, as the application counts them at most; it cuts again on its side.
constexpr std::size_t kOutsideTextLimit = 1000;

// The first kOutsideTextLimit characters of UTF-8 `text`; a cut never splits a character (a
// byte that does not start one, as in broken UTF-8, counts as a character of its own).
std::string capOutsideText(std::string_view text);

} // namespace quillfeed
