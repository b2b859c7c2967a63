// The host's HLS conversion: the standard two-level algorithm with x mod 1 as x - floor(x).
#include "sim/hls_convert.h"

#include <cmath>
#include <cstdint>

namespace zv::sim {
namespace {

// Turns a fixed-point triple into pixel channels in two stages: FromFixed scales the fields to
// units and HlsToUnitRgb yields three doubles, which ToChannel rounds and clamps to the depth's
// full value. Whole joins these steps for both depths, and Store copies just the colours of its
// result into an existing pixel.
constexpr double kOneThird = 1.0 / 3.0;
constexpr double kOneSixth = 1.0 / 6.0;
constexpr double kTwoThirds = 2.0 / 3.0;

double Level(double m1, double m2, double hue) {
    hue = hue - std::floor(hue);
    if (hue < kOneSixth) return m1 + (m2 - m1) * hue * 6.0;
    if (hue < 0.5) return m2;
    if (hue < kTwoThirds) return m1 + (m2 - m1) * (kTwoThirds - hue) * 6.0;
    return m1;
}

UnitRgb FromFixed(const HlsColor& hls) {
    // 65536 steps make a degree and 360 degrees a turn: a hue of 7864320 is 120 degrees, so 1/3. A
    // negative hue wraps below, -90 degrees going from -0.25 to 0.75.
    double h = static_cast<double>(hls.hue) / 65536 / 360;
    h = h - std::floor(h);
    const double l = static_cast<double>(hls.lightness) / 65536;
    const double s = static_cast<double>(hls.saturation) / 65536;
    return HlsToUnitRgb(h, l, s);
}

// Integer part of v * full + 0.5, held within 0 to full so no conversion is undefined.
template <typename Channel>
Channel ToChannel(double v, double full) {
    const double x = v * full + 0.5;
    // Written as a negation so that NaN, which fails every comparison, also ends here and never
    // reaches the cast.
    if (!(x >= 0)) return 0;
    // A v of 1 gives 255.5 at full 255 and is cut to 255 here; 0.5 gives 128 and passes on.
    if (x >= full) return static_cast<Channel>(full);
    return static_cast<Channel>(x);
}

template <typename Pixel, typename Channel>
Pixel Whole(const HlsColor& hls, double full) {
    const UnitRgb rgb = FromFixed(hls);
    return Pixel{0, ToChannel<Channel>(rgb.red, full), ToChannel<Channel>(rgb.green, full),
                 ToChannel<Channel>(rgb.blue, full)};
}

template <typename Pixel, typename Channel>
void Store(const HlsColor& hls, Pixel* pixel, double full) {
    const Pixel p = Whole<Pixel, Channel>(hls, full);
    pixel->red = p.red;
    pixel->green = p.green;
    pixel->blue = p.blue;
}

}  // namespace

UnitRgb HlsToUnitRgb(double h, double l, double s) {
    if (s == 0.0) return {l, l, l};
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - (l * s);
    const double m1 = 2.0 * l - m2;
    // The thirds may leave 0 to 1, and Level wraps them. For h 0, l 0.5, s 1, m2 is 1 and m1 is 0:
    // red is read at 1/3 and gets m2, green at 0 gets m1.
    return {Level(m1, m2, h + kOneThird), Level(m1, m2, h), Level(m1, m2, h - kOneThird)};
}

void HlsToPixel8(const HlsColor& hls, Pixel8* pixel) {
    Store<Pixel8, std::uint8_t>(hls, pixel, 255);
}

void HlsToPixel16(const HlsColor& hls, Pixel16* pixel) {
    Store<Pixel16, std::uint16_t>(hls, pixel, 32768);
}

Pixel8 HlsPixel8(const HlsColor& hls) { return Whole<Pixel8, std::uint8_t>(hls, 255); }

Pixel16 HlsPixel16(const HlsColor& hls) { return Whole<Pixel16, std::uint16_t>(hls, 32768); }

}  // namespace zv::sim
