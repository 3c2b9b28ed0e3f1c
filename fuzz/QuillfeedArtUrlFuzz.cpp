// Quillfeed's reading of a player's artwork address: any text gives a kind, a file path only for
// file addresses, and data bytes within the artwork cap.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "logic/ArtUrl.h"

using namespace quillfeed;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view url(reinterpret_cast<const char *>(data), size);
    const ArtUrlKind kind = artUrlKind(url);
    if (const auto path = filePathOfUrl(url)) {
        FUZZ_CHECK(kind == ArtUrlKind::file);
        FUZZ_CHECK(path->size() <= size);
    }
    if (const auto bytes = dataUrlBytes(url)) {
        FUZZ_CHECK(kind == ArtUrlKind::data);
        FUZZ_CHECK(bytes->size() <= kMaxArtworkBytes && bytes->size() <= size);
    }
    if (const auto decoded = percentDecode(url))
        FUZZ_CHECK(decoded->size() <= size);
    return 0;
}
