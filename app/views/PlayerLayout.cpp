// The player view's frames.
#include "views/PlayerLayout.h"

#include <algorithm>

#include "core/SquareImage.h"

namespace velmora {

// Computes each frame from the input alone, keeping no state. The order matters: the right column
// fixes R, R fixes the text width T, and the text rows are then stacked downwards, each from the
// one above. With the default input, h is 112, R is 348 and T is 210.
PlayerLayout playerLayout(const PlayerLayoutInput &in)
{
    PlayerLayout l;
    const double W = in.width, H = in.height;
    const double h = H - in.topInset;
    l.bodyHeight = h;

    l.artwork = {14, (h - largestCoverPoints) / 2, largestCoverPoints, largestCoverPoints};
    const double bandY = h + (in.topInset - 22) / 2;
    l.gear = {W - 36, bandY, 22, 22};
    l.pill = {W - 62, bandY, 22, 22};
    l.like = {W - 88, bandY, 22, 22};
    l.body = {0, 0, W, H};
    // Ends 8 short of the notch: at width 480 and notch 180 it runs from 12 to 142, and the notch
    // starts at 150.
    l.strip = {12, h, std::max(0.0, (W - in.notchWidth) / 2 - 20), in.topInset};
    l.stackScroll = {16, 6, W - 32, h - 10};

    const double w = in.rightWidth;
    const bool column = in.rightSide != QLatin1String("none");
    // Anything but "none" keeps the column's room (an unknown value shows an empty column).
    const double R = column ? W - 14 - w : W - 2;
    l.rightEdge = R;
    // Centres three 28-high rows with gaps of 4, 92 in all: for h = 112, B is 102 and the rows
    // span 10 to 102.
    const double B = (h + 92) / 2;
    l.cpu = {R, B - 28, w, 28};
    l.ram = {R, B - 60, w, 28};
    l.disk = {R, B - 92, w, 28};
    l.apps = {R, 8, w, h - 16};

    const double T = R - 12 - 126;
    l.textWidth = T;
    l.title = {126, h - 28, T, 22};
    const double S = in.hasTrack ? 17 : 34;
    l.subtitle = {126, l.title.y() - 4 - S, T, S};
    const double E = l.subtitle.y() - 22;
    l.elapsed = {126, E, 40, 16};
    l.remaining = {126 + T - 40, E, 40, 16};
    // Leaves 6 on each side between the time labels: for T = 210 the bar runs from 172 to 290,
    // between 166 and 296.
    l.bar = {172, E, T - 92, 16};
    const double c = 126 + T / 2;
    l.play = {c - 16, E - 32, 32, 30};
    l.prev = {c - 68, E - 32, 32, 30};
    l.next = {c + 36, E - 32, 32, 30};
    l.open = {c - in.openButtonSize.width() / 2, 12, in.openButtonSize.width(), in.openButtonSize.height()};
    return l;
}

} // namespace velmora
