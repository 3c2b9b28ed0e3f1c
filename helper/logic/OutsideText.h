// Texts a player publishes (title, artist, album, identifiers) are cut to a length a panel can
// show before they go into a line, so a player that publishes megabytes costs what any other costs.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillfeed {

// Characters, as the application counts them at most; it cuts again on its side.
constexpr std::size_t kOutsideTextLimit = 1000;

// The first kOutsideTextLimit characters of `text` as well-formed UTF-8: a cut never splits a
// character, and each broken sequence (its longest well-formed start, or one stray byte) becomes
// one U+FFFD, as a JSON writer would write it, so the line holds exactly what was counted.
std::string capOutsideText(std::string_view text);

} // namespace quillfeed
