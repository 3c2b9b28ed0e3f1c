// The screen-cover rules.
#include "core/ScreenCover.h"

#include <algorithm>

namespace velmora::ScreenCover {

namespace {
bool coversWhole(const Rect &frame, const Rect &screen)
{
    return !screen.isEmpty() && frame.minX() <= screen.minX() && frame.minY() <= screen.minY() &&
           frame.maxX() >= screen.maxX() && frame.maxY() >= screen.maxY();
}
} // namespace

Facts judge(const std::vector<Window> &windows, const Rect &screen)
{
    Facts facts;
    for (const Window &w : windows) {
        if (w.overrideRedirect && coversWhole(w.frame, screen)) {
            facts.shielded = true;
            facts.fullScreen = true; // a game's or player's own full screen counts too
        } else if (w.fullScreenState && !w.frame.isEmpty() && screen.contains({w.frame.midX(), w.frame.midY()})) {
            // On another monitor it changes nothing here; one spread over two belongs to the
            // screen that holds its centre.
            facts.fullScreen = true;
        }
    }
    return facts;
}

Aside aside(const Facts &facts, bool hideOverFullScreen)
{
    if (facts.shielded)
        return Aside::shielded;
    return facts.fullScreen && hideOverFullScreen ? Aside::fullScreen : Aside::none;
}

} // namespace velmora::ScreenCover
