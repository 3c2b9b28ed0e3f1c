// Standard Base64 (RFC 4648 alphabet, padded, no line breaks) for artwork bytes. Pure.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quillfeed {

std::string base64Encode(std::string_view bytes);
// Accepts padded or unpadded text and skips ASCII white space; any other foreign byte fails.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace quillfeed
