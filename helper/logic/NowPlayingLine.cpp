// JSON members and their presence rules.
#include "logic/NowPlayingLine.h"

#include <cctype>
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

// A page address worth passing on: http or https, the scheme in any case.
bool isWebAddress(const std::string &url)
{
    const auto startsWith = [&url](std::string_view prefix) {
        if (url.size() <= prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}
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
    if (np.url && isWebAddress(*np.url))
        o["url"] = *np.url;
    // Invalid UTF-8 from a player is replaced rather than losing the whole line.
    line.text = o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line.text += '\n';
    return line;
}

} // namespace quillfeed
