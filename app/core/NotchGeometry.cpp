// The notch geometry formulas.
#include "core/NotchGeometry.h"

#include <algorithm>

namespace velmora {

// Computes the panel's frames from one screen's facts, picks the screen and rounds the corners.
// The y axis points up, so frames hang from maxY and their origin is the top minus their height.
// compute settles the inset and notch width first, because the later frames are built from them.
double NotchGeometry::bodyHeight(std::optional<int> stackTracks)
{
    if (!stackTracks)
        return panelBodyHeight;
    // Negative counts become 0 and long stacks stop at maxStackRows; the body never gets lower
    // than panelBodyHeight.
    const int rows = std::clamp(*stackTracks, 0, maxStackRows);
    return std::max(panelBodyHeight, stackRowHeight * rows + 16);
}

NotchGeometry NotchGeometry::compute(const ScreenFacts &screen, std::optional<int> stackTracks)
{
    const Rect &f = screen.frame;
    const double s = screen.safeAreaTop;
    NotchGeometry g;
    // The largest of the safe area, the strip the visible frame leaves free at the top, and 24, so
    // the inset is never zero.
    g.topInset = std::max({s, f.maxY() - screen.visibleFrame.maxY(), 24.0});
    g.hasNotch = s > 0;

    double w = 200;
    // The notch is the gap between the two auxiliary areas: a left one ending at 650 and a right
    // one starting at 850 give 200. Without both areas the default width stands.
    if (g.hasNotch && screen.auxiliaryTopLeft && screen.auxiliaryTopRight)
        w = std::max(screen.auxiliaryTopRight->minX() - screen.auxiliaryTopLeft->maxX(), 160.0);
    g.notchWidth = w;

    const double mid = f.midX(), top = f.maxY();
    g.notchRect = {mid - w / 2 - 24, top - g.topInset, w + 48, g.topInset};

    if (g.hasNotch) {
        // A safe area of 38 gives a strip 16 high; the floor of 4 keeps it from vanishing when the
        // safe area is small.
        const double h = std::max(s - 22, 4.0);
        g.behindNotchRect = {mid - w / 2 + 2, top - h, w - 16, h};
    } else {
        g.behindNotchRect = {mid - 100, top - 4, 200, 4};
    }

    const double fullHeight = g.topInset + bodyHeight(stackTracks);
    g.fullFrame = {mid - panelWidth / 2, top - fullHeight, panelWidth, fullHeight};

    const double p = g.hasNotch ? s : g.topInset;
    const double q = w + 2 * pillSideWidth;
    g.pillFrame = {mid - q / 2, top - p, q, p};
    return g;
}

// Tries the preferred name, then the first screen with a notch, then the main screen, then the
// first one. A preferred screen that is not in the list falls through to the next choice.
std::optional<size_t> targetScreenIndex(const std::vector<ScreenFacts> &screens, std::optional<size_t> mainIndex,
                                        const QString &preferred)
{
    if (!preferred.isEmpty())
        for (size_t i = 0; i < screens.size(); ++i)
            if (screens[i].name == preferred)
                return i;
    for (size_t i = 0; i < screens.size(); ++i)
        if (screens[i].safeAreaTop > 0)
            return i;
    // An index beyond the list is ignored, so the result can be used to index `screens`.
    if (mainIndex && *mainIndex < screens.size())
        return mainIndex;
    if (!screens.empty())
        return 0;
    return std::nullopt;
}

double panelCornerRadius(double boundsWidth, double pillWidth, double fullWidth)
{
    // Share of the way from pill to full width; the floor of 1 avoids dividing by zero when both
    // are equal. Pill 300, full 600 and bounds 450 give 0.5, a radius of 16.
    const double f = std::clamp((boundsWidth - pillWidth) / std::max(fullWidth - pillWidth, 1.0), 0.0, 1.0);
    return 12 + 8 * f;
}

} // namespace velmora
