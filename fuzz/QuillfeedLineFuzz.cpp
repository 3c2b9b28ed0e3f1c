// Quillfeed's line from whatever a player publishes: always one compact JSON line whose texts
// are well-formed, cut to the limit and never split inside a character.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzCheck.h"
#include "logic/NowPlayingLine.h"
#include "logic/OutsideText.h"

using namespace quillfeed;

namespace {
// Characters of valid UTF-8 text.
std::size_t characters(const std::string &text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::string cut = capOutsideText(text);
    FUZZ_CHECK(characters(cut) <= kOutsideTextLimit && cut.size() <= 4 * kOutsideTextLimit);
    bool wellFormed = true;
    try {
        (void)nlohmann::json(cut).dump(); // the strict writer throws on broken UTF-8
    } catch (const nlohmann::json::exception &) {
        wellFormed = false;
    }
    FUZZ_CHECK(wellFormed);
    if (cut.size() < size) // a cut of well-formed text is where it started
        FUZZ_CHECK(characters(cut) == kOutsideTextLimit);

    NowPlaying np;
    np.hasInfo = true;
    np.title = text;
    np.artist = text.substr(size / 2);
    np.bundle = text.substr(0, size / 3);
    np.duration = double(size);
    np.playing = size % 2;
    const Line line = buildLine(np, 0);
    FUZZ_CHECK(!line.text.empty() && line.text.back() == '\n');
    FUZZ_CHECK(line.text.find('\n') == line.text.size() - 1);
    const nlohmann::json o = nlohmann::json::parse(line.text, nullptr, false);
    FUZZ_CHECK(o.is_object());
    for (const char *key : {"title", "artist", "bundle"})
        FUZZ_CHECK(o[key].is_string() && characters(o[key].get<std::string>()) <= kOutsideTextLimit);
    return 0;
}
