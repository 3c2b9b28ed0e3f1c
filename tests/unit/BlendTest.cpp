// The hand blend of the animation threads takes two channels at a time; its rounding must be the
// plain one, v / 255 to the nearest, for every channel and alpha, or the thread's frames drift from
// what a fresh paint shows.
#include <gtest/gtest.h>

#include "views/Blend.h"

namespace velmora {
namespace {

uint rounded(uint c, uint a) { return (c * a + 127) / 255; }

TEST(Blend, ScaledRoundsEveryChannelAsThePlainDivisionDoes)
{
    int wrong = 0;
    for (uint a = 0; a <= 255; ++a)
        for (uint c = 0; c <= 255; ++c) {
            // Each value once in every channel, the other channels different, so a carry from one
            // lane into the next shows.
            const QRgb p = qRgba(int(c), int(255 - c), int(c ^ 0x5a), int(c));
            const QRgb s = scaled(p, a);
            wrong += uint(qRed(s)) != rounded(c, a) || uint(qGreen(s)) != rounded(255 - c, a) ||
                     uint(qBlue(s)) != rounded(c ^ 0x5a, a) || uint(qAlpha(s)) != rounded(c, a);
        }
    EXPECT_EQ(wrong, 0);
}

TEST(Blend, OverAddsTheSourceToWhatTheTargetKeepsWithoutCarryingBetweenChannels)
{
    int wrong = 0;
    for (uint sa = 0; sa <= 255; sa += 3)
        for (uint ta = 0; ta <= 255; ta += 5)
            for (uint k = 0; k <= 16; ++k) {
                // Premultiplied: no channel above its alpha, the extremes included.
                const uint sc = sa * k / 16, tc = ta * (16 - k) / 16;
                const QRgb source = qRgba(int(sc), int(sa), int(sc / 2), int(sa));
                const QRgb target = qRgba(int(tc), int(ta), int(ta - tc), int(ta));
                const QRgb out = over(source, target);
                const uint keep = 255 - sa;
                wrong += uint(qRed(out)) != sc + rounded(tc, keep) || uint(qGreen(out)) != sa + rounded(ta, keep) ||
                         uint(qBlue(out)) != sc / 2 + rounded(ta - tc, keep) ||
                         uint(qAlpha(out)) != sa + rounded(ta, keep);
            }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace velmora
