// The colours of the panel's tint gradient, taken from the artwork's two dominant colours.
// Pure colour arithmetic; the view only paints what this returns.
#pragma once
#include <QColor>
#include <array>
#include <optional>
#include <utility>

namespace velmora {

// Same hue and saturation, brightness times `factor` (clamped to 0..1), opaque.
QColor shade(const QColor &c, double factor);

// Top, middle and bottom stops: the first colour brightened 1.3 times at alpha 0.78, the half
// blend at 0.72, the second darkened to 0.7 at 0.78. Without colours: dark greys.
std::array<QColor, 3> tintStops(const std::optional<std::pair<QColor, QColor>> &colours);

} // namespace velmora
