// The --panel verbs.
#include "core/PanelVerb.h"

namespace velmora {

namespace {
struct Word {
    PanelVerb verb;
    const char *word;
};
// Both lookups read this one table, so a new verb needs its word here to be parsed and written.
constexpr Word words[] = {{PanelVerb::toggle, "toggle"}, {PanelVerb::open, "open"}, {PanelVerb::close, "close"}};
} // namespace

std::optional<PanelVerb> panelVerbFor(const QString &word)
{
    // The match is exact and case-sensitive: "Open" gives none.
    for (const Word &w : words)
        if (word == QLatin1String(w.word))
            return w.verb;
    return std::nullopt;
}

QString wordFor(PanelVerb verb)
{
    for (const Word &w : words)
        if (w.verb == verb)
            return QLatin1String(w.word);
    return {};
}

PanelStep decidePanelVerb(PanelVerb verb, bool expanded, bool keyboardOpened)
{
    switch (verb) {
    case PanelVerb::open:
        // A panel opened by the pointer still gets openForKeyboard, as only one that already holds
        // the keyboard has nothing left to do.
        return expanded && keyboardOpened ? PanelStep::none : PanelStep::openForKeyboard;
    case PanelVerb::close:
        return expanded ? PanelStep::close : PanelStep::none;
    case PanelVerb::toggle:
        // Who opened the panel plays no part here, nor for close.
        return expanded ? PanelStep::close : PanelStep::openForKeyboard;
    }
    return PanelStep::none;
}

} // namespace velmora
