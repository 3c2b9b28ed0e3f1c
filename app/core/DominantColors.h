// The two tint colours of a cover: one from its left half, one from its right half.
// Pure image arithmetic; never touches the network, files or caches.
#pragma once
#include <QColor>
#include <QImage>
#include <utility>

namespace velmora {

// (colour of the left half, colour of the right half).
using ColorPair = std::pair<QColor, QColor>;

// Scales `image` into a 16 x 16 bitmap and averages each half, weighting every pixel by its
// saturation + 0.08 so vivid pixels dominate without greys vanishing. The mean is then made
// livelier (saturation x 1.35 + 0.08, at most 1) and kept readable behind white text
// (brightness x 0.9, clamped to 0.28..0.62). Black for a half with no weight.
ColorPair dominantColors(const QImage &image);

} // namespace velmora
