// The one-line report of other programs' windows that cover the open panel, written into the
// repair log lines: "Owner L<layer> <w>x<h>" for each, topmost first. Formats only; the window
// system supplies the list.
#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "core/Rect.h"

namespace velmora {

struct CoveringWindow {
    QString owner; // the program's name; empty when unknown
    int layer = 0; // the window's level (see the platform's mapping)
    Rect frame;    // global points, bottom-left origin
};

// `windows`: those stacked above the panel, topmost first; none when the list could not be read
// ("?"). Only windows that intersect `fullFrame` are named; no such window gives "none".
QString describeWindowsAbove(const std::optional<std::vector<CoveringWindow>> &windows, const Rect &fullFrame);

} // namespace velmora
