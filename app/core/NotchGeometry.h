// The notch's rectangles as a pure function of one screen's facts, in global points with the
// origin bottom-left and y up. Never touches a window or a real screen.
#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "core/Rect.h"

namespace velmora {

// What the panel needs to know about a screen, already in bottom-left coordinates.
struct ScreenFacts {
    Rect frame;
    Rect visibleFrame;       // the frame without the menu bar (and docks)
    double safeAreaTop = 0;  // > 0 only on a screen with a camera notch
    std::optional<Rect> auxiliaryTopLeft;  // the menu-bar areas left and right of the notch
    std::optional<Rect> auxiliaryTopRight;
    QString name; // the system's name for the screen ("HDMI-1"); empty when it gives none
};

struct NotchGeometry {
    static constexpr double panelWidth = 480;
    static constexpr double panelBodyHeight = 112;
    static constexpr double pillSideWidth = 32;
    static constexpr double stackRowHeight = 46;
    static constexpr int maxStackRows = 5;

    double topInset = 0;     // height of the menu-bar strip, at least 24
    double notchWidth = 0;   // w: handed to the player view
    bool hasNotch = false;
    Rect notchRect;          // the notch widened by 24 pt each side, as tall as topInset
    Rect behindNotchRect;    // the thin strip the pointer reaches when pushed up into the notch
    Rect fullFrame;          // the open panel
    Rect pillFrame;          // the closed panel: notch plus 32 pt each side, as tall as the notch

    // stackTracks: the number of tracks when the panel is in stack mode, none in player mode.
    static NotchGeometry compute(const ScreenFacts &screen, std::optional<int> stackTracks = std::nullopt);

    // The open panel's height below the menu-bar strip.
    static double bodyHeight(std::optional<int> stackTracks);
};

// Index of the screen the panel lives on: the one named `preferred` when it is there, else the
// first with a notch, else the main one, else the first; none when there are no screens.
std::optional<size_t> targetScreenIndex(const std::vector<ScreenFacts> &screens, std::optional<size_t> mainIndex,
                                        const QString &preferred = {});

// Corner radius of the panel at a given width: 12 as a pill, 20 fully open, following the width.
double panelCornerRadius(double boundsWidth, double pillWidth, double fullWidth);

} // namespace velmora
