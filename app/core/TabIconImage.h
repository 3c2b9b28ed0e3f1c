// The pictures of a tab icon: a favicon read from downloaded bytes, and the finished 36 x 36 pt
// icon (the favicon on a white rounded tile, the browser's icon in a black ring). Pure images.
#pragma once
#include <QByteArray>
#include <QImage>

namespace velmora {

inline constexpr int kTabIconSize = 36;     // points
inline constexpr int kMinimumFaviconWidth = 8; // points; narrower answers do not count

// The favicon in `bytes`, or a null image when they are no picture at least 8 pt wide.
QImage decodeFavicon(const QByteArray &bytes);

// The finished icon, drawn at twice its point size for sharp screens. A null badge leaves the
// lower right empty.
QImage composeTabIcon(const QImage &favicon, const QImage &badge);

} // namespace velmora
