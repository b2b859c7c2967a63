// The host's HLS conversion against known colours, in both depths.
#include "sim/hls_convert.h"

#include <gtest/gtest.h>

namespace zv::sim {
namespace {

// One colour with its expected channels in both depths; the two sets are written out separately
// because their full scales and rounding differ.
struct HlsCase {
    const char* name;
    Fixed hue;  // 16.16 degrees
    // Lightness and saturation are 16.16 fractions, so 65536 is 1.0 and 32768 one half.
    Fixed lightness;
    Fixed saturation;
    // Full scale is 255 here but 32768 in 16 bits: a level of one half is 127.5, rounded to 128,
    // against exactly 16384.
    std::uint8_t r8, g8, b8;
    std::uint16_t r16, g16, b16;
};

constexpr Fixed kDeg = 65536;

TEST(HlsConvert, KnownColoursInBothDepths) {
    const HlsCase cases[] = {
        {"red", 0, 32768, 65536, 255, 0, 0, 32768, 0, 0},
        {"green", 120 * kDeg, 32768, 65536, 0, 255, 0, 0, 32768, 0},
        {"blue", 240 * kDeg, 32768, 65536, 0, 0, 255, 0, 0, 32768},
        {"grey without saturation", 77 * kDeg, 32768, 0, 128, 128, 128, 16384, 16384, 16384},
        {"dark grey", 0, 16384, 0, 64, 64, 64, 8192, 8192, 8192},
        {"light red", 0, 49152, 65536, 255, 128, 128, 32768, 16384, 16384},
        {"negative hue -120 is blue", -120 * kDeg, 32768, 65536, 0, 0, 255, 0, 0, 32768},
        // The red level lands a hair below one half, so it rounds down in 8 bits.
        {"negative hue -90 is 270", -90 * kDeg, 32768, 65536, 127, 0, 255, 16384, 0, 32768},
        {"a full turn above is the same", 480 * kDeg, 32768, 65536, 0, 255, 0, 0, 32768, 0},
    };
    for (const HlsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HlsColor hls{c.hue, c.lightness, c.saturation};
        // The odd starting alpha shows that the conversion writes only the colour channels.
        Pixel8 p8{77, 1, 2, 3};
        HlsToPixel8(hls, &p8);
        EXPECT_EQ(p8.alpha, 77);
        EXPECT_EQ(p8.red, c.r8);
        EXPECT_EQ(p8.green, c.g8);
        EXPECT_EQ(p8.blue, c.b8);
        Pixel16 p16{1234, 1, 2, 3};
        HlsToPixel16(hls, &p16);
        EXPECT_EQ(p16.alpha, 1234);
        EXPECT_EQ(p16.red, c.r16);
        EXPECT_EQ(p16.green, c.g16);
        EXPECT_EQ(p16.blue, c.b16);
    }
}

TEST(HlsConvert, TriplesOutsideTheRangesStayWithinTheChannel) {
    Pixel8 p8{};
    // Lightness 4 with saturation 1 gives 4 + 1 - 4 = 1 for red and 2 * 4 - 1 = 7 for green, which
    // must clamp, not wrap.
    HlsToPixel8({0, 4 * 65536, 65536}, &p8);  // levels of 1 and 7
    EXPECT_EQ(p8.red, 255);
    EXPECT_EQ(p8.green, 255);
    // Lightness -1 without saturation puts every level at -1, which clamps to 0.
    HlsToPixel8({0, -65536, 0}, &p8);
    EXPECT_EQ(p8.red, 0);
    Pixel16 p16{};
    HlsToPixel16({0, 4 * 65536, 65536}, &p16);
    EXPECT_EQ(p16.green, 32768);
}

}  // namespace
}  // namespace zv::sim
