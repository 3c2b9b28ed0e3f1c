// Reads an mpris:artUrl: which kind of address it is, and the parts that need no I/O
// (a file URL's path, a data URL's bytes). Pure: it never opens files or sockets.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillfeed {

// Artwork larger than this is treated as no artwork (files, data URLs and downloads alike).
constexpr std::size_t kMaxArtworkBytes = 4 * 1024 * 1024;

enum class ArtUrlKind { none, file, data, http };

// "file://" (local host only), "data:", "http://" or "https://" (scheme case-insensitive);
// anything else (attachment://, empty text) is none.
ArtUrlKind artUrlKind(std::string_view url);

// The local path of a file URL, percent-decoded; none for another host or a bad escape.
std::optional<std::string> filePathOfUrl(std::string_view url);

// The bytes of a data URL (Base64 or percent-encoded); none when malformed or over the cap.
std::optional<std::string> dataUrlBytes(std::string_view url);

// %XX escapes decoded; none for a broken escape.
std::optional<std::string> percentDecode(std::string_view text);

} // namespace quillfeed
