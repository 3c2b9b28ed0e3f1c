// Premultiplied 32-bit pixel arithmetic for the few loops that blend by hand, off the main thread,
// where a painter would cost more than the pixels (an animation's own thread).
#pragma once
#include <QRgb>
#include <algorithm>

namespace velmora {

// Every channel of `p` times a / 255, rounded.
inline QRgb scaled(QRgb p, uint a)
{
    const auto channel = [&](int shift) { return (((p >> shift) & 0xffu) * a + 127) / 255 << shift; };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

// `source` over `target`: the target keeps 255 − the source's alpha of itself.
inline QRgb over(QRgb source, QRgb target)
{
    const QRgb kept = scaled(target, 255 - qAlpha(source));
    const auto channel = [&](int shift) {
        return std::min(255u, ((source >> shift) & 0xffu) + ((kept >> shift) & 0xffu)) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

} // namespace velmora
