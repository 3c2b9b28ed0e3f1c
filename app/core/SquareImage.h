// The shape and size every cover is kept at (downloaded or from the Now Playing stream): the
// centred square, no larger than the largest view draws it.
#pragma once
#include <QImage>

namespace velmora {

// The largest size, in points, any view draws a cover at: the player view's artwork.
inline constexpr double largestCoverPoints = 100;

// Crops the centre square out of `image` (side = the shorter side). Images whose sides differ
// by one point or less, and empty images, come back unchanged.
QImage squareImage(const QImage &image);

// Pixels a kept cover needs on a screen of this device pixel ratio (at least 1x).
int coverPixels(double devicePixelRatio);

// The centre square of `image`, scaled down (smoothly) to `side` pixels when larger, so a
// 3000 x 3000 cover is not held as 36 MB for a 100 pt view. Smaller covers keep their pixels.
// Whatever its format (palette, grey, one bit, 16 bits a sample), the cover comes back 32 bits
// deep: RGB32, or premultiplied ARGB32 when it has an alpha channel.
QImage coverImage(const QImage &image, int side);

// The cover in `data` as coverImage() keeps it; a null image when `data` is no complete picture
// or one narrower than `minimumWidth`. A JPEG larger than needed is decoded straight at a half,
// a quarter or an eighth of its size, so its full pixels are never held. The reader's allocation
// limit stays in force: a small file claiming enormous dimensions is refused before any pixels.
QImage decodeCoverImage(const QByteArray &data, int side, int minimumWidth = 1);

} // namespace velmora
