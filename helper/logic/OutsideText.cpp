// Cutting UTF-8 at a character boundary.
#include "logic/OutsideText.h"

namespace quillfeed {

namespace {
// Continuation bytes a lead byte announces; 0 for ASCII and for bytes that start nothing.
int continuationsAfter(unsigned char c)
{
    if (c >= 0xC0 && c <= 0xDF)
        return 1;
    if (c >= 0xE0 && c <= 0xEF)
        return 2;
    if (c >= 0xF0 && c <= 0xF7)
        return 3;
    return 0;
}
} // namespace

std::string capOutsideText(std::string_view text)
{
    std::size_t characters = 0;
    int pending = 0; // continuation bytes still belonging to the current character
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80 && pending > 0) {
            --pending;
            continue;
        }
        if (++characters > kOutsideTextLimit)
            return std::string(text.substr(0, i));
        pending = continuationsAfter(c);
    }
    return std::string(text);
}

} // namespace quillfeed
