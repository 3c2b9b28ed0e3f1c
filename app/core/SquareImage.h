// The centred square crop used for every cover (downloaded or from the Now Playing stream).
#pragma once
#include <QImage>

namespace velmora {

// Crops the centre square out of `image` (side = the shorter side). Images whose sides differ
// by one point or less, and empty images, come back unchanged.
QImage squareImage(const QImage &image);

} // namespace velmora
