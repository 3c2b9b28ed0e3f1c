// Address kinds, file URL paths and data URL payloads.
#include "logic/ArtUrl.h"

#include "logic/Base64.h"

namespace quillfeed {

namespace {
// Sorts artwork addresses by scheme and extracts what the address itself holds. filePathOfUrl and
// dataUrlBytes check the kind through artUrlKind first, which makes their fixed offsets past the
// scheme valid, and then decode the rest with percentDecode or base64Decode. Input they cannot use
// comes back as nullopt.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        // Only the text is lowered, so prefix must be given in lower case.
        if (c != prefix[i])
            return false;
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

ArtUrlKind artUrlKind(std::string_view url)
{
    if (startsWithNoCase(url, "file://"))
        return ArtUrlKind::file;
    if (startsWithNoCase(url, "data:"))
        return ArtUrlKind::data;
    if (startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://"))
        return ArtUrlKind::http;
    return ArtUrlKind::none;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must exist: in "%4" i + 2 equals the size 2, so it fails before reading past
        // the end.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, the letter A.
        out += char(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::optional<std::string> filePathOfUrl(std::string_view url)
{
    if (artUrlKind(url) != ArtUrlKind::file)
        return std::nullopt;
    std::string_view rest = url.substr(7);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost")
        return std::nullopt;
    auto path = percentDecode(rest.substr(slash));
    // A decoded %00 would cut the path short in calls that take a NUL-terminated string.
    if (!path || path->find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

std::optional<std::string> dataUrlBytes(std::string_view url)
{
    if (artUrlKind(url) != ArtUrlKind::data)
        return std::nullopt;
    const std::size_t comma = url.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    // The prefix "data:" holds no comma, so comma is at least 5 and the subtraction cannot wrap.
    const std::string_view header = url.substr(5, comma - 5);
    const std::string_view payload = url.substr(comma + 1);
    const bool base64 = header.size() >= 7 && startsWithNoCase(header.substr(header.size() - 7), ";base64");
    std::optional<std::string> bytes = base64 ? base64Decode(payload) : percentDecode(payload);
    // The cap applies to the decoded size, so it is checked after decoding.
    if (!bytes || bytes->size() > kMaxArtworkBytes)
        return std::nullopt;
    return bytes;
}

} // namespace quillfeed
