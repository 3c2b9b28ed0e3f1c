// JSON members and their presence rules.
#include "logic/NowPlayingLine.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "logic/Base64.h"
#include "logic/OutsideText.h"

namespace quillfeed {

namespace {
nlohmann::json textOrNull(const std::optional<std::string> &s)
{
    return s ? nlohmann::json(capOutsideText(*s)) : nlohmann::json(nullptr);
}

// A number that cannot be written as JSON (NaN, infinity) would turn into null: write 0.
double finite(double v) { return std::isfinite(v) ? v : 0.0; }
} // namespace

Line buildLine(const NowPlaying &np, std::uint64_t previousArtHash)
{
    Line line;
    nlohmann::json o = nlohmann::json::object();
    if (np.hasInfo) {
        line.artHash = np.art.empty() ? 0 : np.artHash;
        o["title"] = textOrNull(np.title);
        o["artist"] = textOrNull(np.artist);
        o["album"] = textOrNull(np.album);
        o["duration"] = finite(np.duration);
        o["elapsed"] = finite(np.elapsed);
        o["rate"] = finite(np.rate);
        o["artHash"] = line.artHash;
        if (line.artHash != 0 && line.artHash != previousArtHash)
            o["art"] = base64Encode(np.art);
    }
    o["playing"] = np.playing ? 1 : 0;
    o["bundle"] = textOrNull(np.bundle);
    o["parent"] = nullptr; // MPRIS knows no parent application
    // Invalid UTF-8 from a player is replaced rather than losing the whole line.
    line.text = o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line.text += '\n';
    return line;
}

} // namespace quillfeed
