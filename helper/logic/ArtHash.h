// The artwork hash carried in every line: stable for equal bytes, 0 only for no artwork. Pure.
#pragma once
#include <cstdint>
#include <string_view>

namespace quillfeed {

// FNV-1a of the bytes, kept to 53 bits so every JSON reader holds it exactly as a number,
// XOR the length. Empty bytes give 0; a non-empty artwork never gives 0.
std::uint64_t artHash(std::string_view bytes);

} // namespace quillfeed
