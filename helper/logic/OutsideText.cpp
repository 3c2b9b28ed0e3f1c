// Cutting UTF-8 at a character boundary, broken sequences replaced as JSON writers replace them.
#include "logic/OutsideText.h"

namespace quillfeed {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// The continuation bytes a lead byte needs and the range its first one must fall in (the
// well-formed sequences of Unicode's table 3-7); none for a byte that starts no character.
struct Lead {
    int continuations;
    unsigned char low = 0x80, high = 0xBF;
};
std::optional<Lead> leadOf(unsigned char c)
{
    if (c < 0x80)
        return Lead{0};
    if (c >= 0xC2 && c <= 0xDF)
        return Lead{1};
    if (c == 0xE0)
        return Lead{2, 0xA0};
    if (c == 0xED)
        return Lead{2, 0x80, 0x9F}; // no surrogates
    if (c >= 0xE1 && c <= 0xEF)
        return Lead{2};
    if (c == 0xF0)
        return Lead{3, 0x90};
    if (c >= 0xF1 && c <= 0xF3)
        return Lead{3};
    if (c == 0xF4)
        return Lead{3, 0x80, 0x8F}; // nothing past U+10FFFF
    return std::nullopt;
}
} // namespace

std::string capOutsideText(std::string_view text)
{
    std::string out;
    std::size_t characters = 0, i = 0;
    while (i < text.size() && characters < kOutsideTextLimit) {
        ++characters;
        const std::optional<Lead> lead = leadOf(static_cast<unsigned char>(text[i]));
        if (!lead) {
            out += kReplacement;
            ++i;
            continue;
        }
        int got = 0;
        while (got < lead->continuations && i + 1 + got < text.size()) {
            const auto c = static_cast<unsigned char>(text[i + 1 + got]);
            if (c < (got == 0 ? lead->low : 0x80) || c > (got == 0 ? lead->high : 0xBF))
                break;
            ++got;
        }
        // A sequence cut short is one replacement; the byte that broke it starts the next character.
        out += got == lead->continuations ? text.substr(i, std::size_t(1 + got)) : kReplacement;
        i += std::size_t(1 + got);
    }
    return out;
}

} // namespace quillfeed
