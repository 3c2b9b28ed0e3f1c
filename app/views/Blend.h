// Premultiplied 32-bit pixel arithmetic for the few loops that blend by hand, off the main thread,
// where a painter would cost more than the pixels (an animation's own thread).
#pragma once
#include <QRgb>

namespace velmora {

// Every channel of `p` times a / 255, rounded. Two channels at a time, each in 16 bits of its
// own: with t = v + 128, (t + (t >> 8)) >> 8 is v / 255 rounded for every v up to 255 x 255.
inline QRgb scaled(QRgb p, uint a)
{
    constexpr uint lanes = 0x00ff00ffu, half = 0x00800080u;
    uint redBlue = (p & lanes) * a + half;
    redBlue = ((redBlue + ((redBlue >> 8) & lanes)) >> 8) & lanes;
    uint alphaGreen = ((p >> 8) & lanes) * a + half;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & lanes)) & ~lanes;
    return redBlue | alphaGreen;
}

// `source` over `target`: the target keeps 255 − the source's alpha of itself. With both
// premultiplied, no channel of the sum passes 255.
inline QRgb over(QRgb source, QRgb target)
{
    return source + scaled(target, 255 - qAlpha(source));
}

} // namespace velmora
