// Builds the one JSON line np_stream writes per pass from what the pass learned. Pure: it
// decides which members appear; it never reads the bus or writes output.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillfeed {

struct NowPlaying {
    bool hasInfo = false; // the player reported at least one metadata entry
    std::optional<std::string> title, artist, album;
    double duration = 0; // seconds
    double elapsed = 0;  // seconds, as of this pass
    double rate = 0;     // 0 while not playing
    std::string_view art;       // artwork bytes; empty when none
    std::uint64_t artHash = 0;  // artHash(art), computed once per artwork by the caller
    bool playing = false;
    std::optional<std::string> bundle;
    std::optional<std::string> url; // the page a browser plays (MPRIS xesam:url)
};

struct Line {
    std::string text;        // compact JSON followed by a line feed
    std::uint64_t artHash = 0; // to be passed as `previousArtHash` next time
};

// "art" is included only when the hash is non-zero and differs from `previousArtHash`; "url"
// only when present and an http or https address.
Line buildLine(const NowPlaying &np, std::uint64_t previousArtHash);

} // namespace quillfeed
