// FNV-1a based artwork hash.
#include "logic/ArtHash.h"

namespace quillfeed {

// Mixes artwork bytes into one comparable number, reserving 0 for empty input.
std::uint64_t artHash(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    const std::uint64_t kept = (h & ((std::uint64_t(1) << 53) - 1)) ^ std::uint64_t(bytes.size());
    // A non-empty input that folds to 0 becomes 1, or buildLine would omit its art.
    return kept == 0 ? 1 : kept;
}

} // namespace quillfeed
