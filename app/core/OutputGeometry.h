// An output's area in the compositor's logical layout, from what the output says of itself:
// xdg-output's logical position and size when it gave them, else its mode turned by its
// transform and divided by its scale. Pure.
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace velmora {

struct OutputFacts {
    QPoint position;   // wl_output's geometry x, y
    QSize mode;        // the current mode, in the output's own pixels
    int transform = 0; // wl_output's: 0 normal, 1-3 turned by 90, 180, 270 degrees, 4-7 flipped and then turned so
    int scale = 1;
    std::optional<QRect> xdgLogical; // xdg-output's logical position and size, when it sent them
};

// Logical pixels, top-left origin.
QRect outputLogicalArea(const OutputFacts &facts);

} // namespace velmora
