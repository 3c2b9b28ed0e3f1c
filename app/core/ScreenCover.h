// What covers the panel's screen, and whether the panel steps aside for it: a window the window
// manager made full screen, or another program's unmanaged window over the whole screen (a screen
// locker, some games and players). Pure: fed the windows the display reports.
#pragma once
#include <vector>

#include "core/Rect.h"

namespace velmora::ScreenCover {

// One window the display reports as possibly covering a screen. Any one coordinate system shared
// with the screen's rectangle.
struct Window {
    Rect frame;
    bool fullScreenState = false;  // the window manager made it full screen (_NET_WM_STATE_FULLSCREEN)
    bool overrideRedirect = false; // unmanaged: nothing but its own program places or raises it
};

struct Facts {
    bool fullScreen = false; // a full-screen window lies on the screen (its centre is on it)
    bool shielded = false;   // an unmanaged window covers the whole screen: nothing of ours goes above it
    bool operator==(const Facts &) const = default;
};

Facts judge(const std::vector<Window> &windows, const Rect &screen);

enum class Aside {
    none,       // shown as usual
    fullScreen, // nothing of ours shows on the screen; an open panel closes and its pin ends
    shielded,   // nothing of ours shows, takes input or raises; the open state and the pin wait
};

// With `hideOverFullScreen` (the setting's "hide") a full-screen window sends the panel aside; a
// shield always does, whatever the setting: nothing may show over a locked screen.
Aside aside(const Facts &facts, bool hideOverFullScreen);

} // namespace velmora::ScreenCover
