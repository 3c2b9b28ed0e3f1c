// NP_CMD names to commands.
#include "logic/Command.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace quillfeed {

namespace {
// atof's reading without its dependence on the process locale (perl may set one).
double readDecimal(const char *text)
{
    // from_chars skips no leading white space, while atof does.
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    // from_chars accepts a minus sign but rejects a plus.
    if (*text == '+')
        ++text;
    double v = 0;
    // Only a missing or out-of-range number fails; trailing text is ignored, so "12abc" gives 12.
    if (std::from_chars(text, text + std::strlen(text), v).ec != std::errc())
        return 0;
    return v;
}
} // namespace

// A name that matches no branch leaves the default kind in place, and npArg is read only for seek.
Command parseCommand(const char *npCmd, const char *npArg)
{
    const char *name = npCmd ? npCmd : "";
    Command c;
    if (std::strcmp(name, "play") == 0)
        c.kind = CommandKind::play;
    else if (std::strcmp(name, "pause") == 0)
        c.kind = CommandKind::pause;
    else if (std::strcmp(name, "next") == 0)
        c.kind = CommandKind::next;
    else if (std::strcmp(name, "previous") == 0)
        c.kind = CommandKind::previous;
    else if (std::strcmp(name, "seek") == 0) {
        c.kind = CommandKind::seek;
        if (npArg) {
            const double v = readDecimal(npArg);
            // from_chars also reads "inf" and "nan", which must not become a target.
            c.seekTo = std::isfinite(v) ? v : 0.0;
        }
    }
    return c;
}

} // namespace quillfeed
