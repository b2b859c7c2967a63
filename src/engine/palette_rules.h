// The inside test, the Transparency setting and the seven palettes, inline so that the plain
// pass colours a kept count without a call of its own: ApplyPalette and the pass both use
// ApplyTo. Reads only the view, the palette of the sample's inputs, the OrbitBuffer and the
// pass's memo; never the parameters.
#pragma once

#include <cstdint>

#include "engine/convert.h"
#include "engine/depths.h"
#include "engine/module_state.h"
#include "engine/palette.h"
#include "engine/palette_memo.h"
#include "engine/pixel_colour.h"
#include "host/host_calls.h"

namespace zv::palette_rules {

// Palette numbers, the items of the Palette popup.
enum PaletteNumber : std::uint32_t {
    kLightnessGradient = 1,
    kHueWheel,
    kBlackAndWhite,
    kSolidColor,
    kEscapeAngle,
    kGrayscale,
    kApple,
};

inline constexpr Fixed kHalf = 32768;  // 0.5 in 16.16
inline constexpr Fixed kOne = 65536;   // 1.0 in 16.16

// The host's conversion for a pixel of either depth; 16 bits need the host's colour suite.
inline Err Convert(const InData& in, const HlsColor& hls, Pixel8* px) {
    return host::HlsToRgb8(in, hls, px);
}
inline Err Convert(const InData& in, const HlsColor& hls, Pixel16* px) {
    if (Color16Suite == nullptr) return Err::Suite;
    return host::HlsToRgb16(in, *Color16Suite, hls, px);
}

// 16.16 with halves away from zero (not RoundHalfUp).
inline Fixed ToFixed(double v) {
    return v >= 0 ? TruncTo<Fixed>(v * 65536 + 0.5) : TruncTo<Fixed>(v * 65536 - 0.5);
}

// An offset term: truncated to 64 bits, then cut to its low 32 bits.
inline std::uint32_t OffsetTerm(double v) {
    return static_cast<std::uint32_t>(TruncTo<std::int64_t>(v));
}

// Cycle Steps rounded, as a modulus; steps of at least 1 give at least 1.
inline std::uint32_t CycleModulus(double steps) {
    return static_cast<std::uint32_t>(RoundHalfUp(steps));
}

template <typename D>
void SetGrey(typename D::Pixel* px, typename D::Channel v) {
    SetColour(px, v, v, v);
}

// Hue and lightness of Lightness Gradient for count n.
inline PaletteMemo::Entry GradientColour(const RenderContext& ctx, std::uint32_t n) {
    const InData& in = *ctx.host;
    const std::uint32_t off = ctx.palette_terms.gradient_offset;
    const double s1 = ctx.cycle_steps + 1;
    const double t = static_cast<std::uint32_t>(off + n);
    double h = host::Fmod(in, ((t / s1) * 45 + 337.5) + ctx.hue, 360);
    if (h == 360) h = 0;
    const double l = host::Fmod(in, t, s1) / s1;
    return {n, {ToFixed(h), ToFixed(l), kOne}};
}

// Hue of Hue Wheel for count n; its lightness is always one half.
inline PaletteMemo::Entry WheelColour(const RenderContext& ctx, std::uint32_t n) {
    const InData& in = *ctx.host;
    const double s = ctx.cycle_steps;
    const std::uint32_t m = ctx.palette_terms.modulus;
    const std::uint32_t off = ctx.palette_terms.wheel_offset;
    const double r = static_cast<std::uint32_t>(off + n) % m;
    double h = host::Fmod(in, (360 - (r / s) * 360) + (360 - ctx.hue), 360);
    if (h == 360) h = 0;
    return {n, {ToFixed(h), kHalf, kOne}};
}

// What a rule may use besides the view: the pass's memo of colours by count (null: none), the
// OrbitBuffer the count was recorded into (null: none), and the palette of the sample's inputs.
struct Extras {
    PaletteMemo* memo;
    const OrbitEntry* orbit;
    std::uint32_t palette;
};

using ColourOfCount = PaletteMemo::Entry (*)(const RenderContext&, std::uint32_t);

// The conversion of count n's colour after making the memo's entry for it, in the slot that
// held another count. Out of line: a frame looks up millions of counts but makes only a few
// hundred entries, so the look-up keeps nothing to save around a call.
template <typename D, ColourOfCount make>
[[gnu::noinline]] Err RememberAndConvert(const RenderContext& ctx, std::uint32_t n,
                                         PaletteMemo::Entry& e, typename D::Pixel* px) {
    e = make(ctx, n);
    return Convert(*ctx.host, e.colour, px);
}

// The conversion of the colour `make` gives for count n, from the memo when there is one (the
// memo belongs to a pass of this one view, so its entries hold). The host is handed the
// entry's own colour.
template <typename D, ColourOfCount make>
inline Err ConvertColourOf(const RenderContext& ctx, const Extras& x, std::uint32_t n,
                           typename D::Pixel* px) {
    if (x.memo == nullptr) {
        const PaletteMemo::Entry c = make(ctx, n);
        return Convert(*ctx.host, c.colour, px);
    }
    PaletteMemo::Entry& e = x.memo->entries[n & (PaletteMemo::kSlots - 1)];
    if (e.count != n) [[unlikely]] return RememberAndConvert<D, make>(ctx, n, e, px);
    return Convert(*ctx.host, e.colour, px);
}

template <typename D>
inline Err LightnessGradient(const RenderContext& ctx, const Extras& x, std::uint32_t n,
                      typename D::Pixel* px) {
    return ConvertColourOf<D, &GradientColour>(ctx, x, n, px);
}

template <typename D>
Err HueWheel(const RenderContext& ctx, const Extras& x, std::uint32_t n, typename D::Pixel* px) {
    return ConvertColourOf<D, &WheelColour>(ctx, x, n, px);
}

template <typename D>
Err BlackAndWhite(const RenderContext& ctx, const Extras&, std::uint32_t n, typename D::Pixel* px) {
    if (static_cast<std::uint32_t>(ctx.palette_terms.whole_offset + n) % 2 == 1) {
        SetGrey<D>(px, static_cast<typename D::Channel>(D::kFull));
    }
    return Err::None;
}

template <typename D>
Err SolidColor(const RenderContext& ctx, const Extras&, std::uint32_t n, typename D::Pixel* px) {
    const std::uint8_t inside = n >= ctx.escape_limit ? 1 : 0;
    if (inside == ctx.transparent) {
        px->alpha = 0;
        return Err::None;
    }
    return Convert(*ctx.host, {ToFixed(ctx.hue), kHalf, kOne}, px);
}

template <typename D>
Err EscapeAngle(const RenderContext& ctx, const Extras& x, std::uint32_t n, typename D::Pixel* px) {
    // Without a buffer (its allocation failed) there is no direction to read.
    if (x.orbit == nullptr) return Err::NoMemory;
    const InData& in = *ctx.host;
    const OrbitEntry& last = x.orbit[n];
    const OrbitEntry& prev = x.orbit[n == 0 ? 0 : n - 1];
    const double dre = last.re - prev.re;
    const double dim = last.im - prev.im;
    double h = ctx.hue + (host::Atan2(in, dim, dre) * 180) / 3.141592653589793;
    while (h >= 360) h += -360;
    return Convert(in, {ToFixed(h), kHalf, kOne}, px);
}

template <typename D>
Err Grayscale(const RenderContext& ctx, const Extras&, std::uint32_t n, typename D::Pixel* px) {
    const double s = ctx.cycle_steps;
    const std::uint32_t m = ctx.palette_terms.modulus;
    const std::uint32_t off = ctx.palette_terms.wheel_offset;
    const double r = static_cast<std::uint32_t>(off + n) % m;
    SetGrey<D>(px, TruncTo<typename D::Channel>((r / s) * static_cast<double>(D::kFull)));
    return Err::None;
}

template <typename D>
Err Apple(const RenderContext& ctx, const Extras&, std::uint32_t n, typename D::Pixel* px) {
    const std::uint32_t off = ctx.palette_terms.apple_offset;
    const Pixel16& c = AppleColorTable[static_cast<std::uint32_t>(off + 13 + n) % 15];
    SetColour(px, D::Apple(c.red), D::Apple(c.green), D::Apple(c.blue));
    return Err::None;
}

template <typename D>
using Rule = Err (*)(const RenderContext&, const Extras&, std::uint32_t, typename D::Pixel*);

// By palette number; entry 0 is never used.
template <typename D>
inline constexpr Rule<D> kRules[] = {
    nullptr,        &LightnessGradient<D>, &HueWheel<D>,  &BlackAndWhite<D>,
    &SolidColor<D>, &EscapeAngle<D>,       &Grayscale<D>, &Apple<D>};

// The rule of the palette from the table. Out of line and given the extras one by one, so
// that a pass whose default palette inlines keeps no record of them on its own path.
template <typename D>
[[gnu::noinline]] Err ApplyByTable(const RenderContext& ctx, PaletteMemo* memo,
                                   const OrbitEntry* orbit, std::uint32_t palette, std::uint32_t n,
                                   typename D::Pixel* px) {
    return kRules<D>[palette](ctx, {memo, orbit, palette}, n, px);
}

// Whether count n is the set's (n >= L - 1, with the sum in 64 bits so that no count can wrap),
// which every palette but Solid Color leaves uncoloured: transparent, or as it is.
template <typename D>
inline bool LeftAsTheSet(const RenderContext& ctx, std::uint32_t n, typename D::Pixel* px) {
    if (static_cast<std::uint64_t>(n) + 1 < ctx.escape_limit) return false;
    if (ctx.transparent != 0) px->alpha = 0;
    return true;
}

template <typename D>
inline Err Apply(const RenderContext& ctx, const Extras& x, std::uint32_t n, typename D::Pixel* px) {
    // BuildRenderContext leaves the palette in 1 to 7; the companion set's is Black And White.
    const std::uint32_t palette = x.palette;
    // The default palette first and called directly, so that it inlines into the passes.
    if (palette == kLightnessGradient) {
        if (LeftAsTheSet<D>(ctx, n, px)) return Err::None;
        return LightnessGradient<D>(ctx, x, n, px);
    }
    // Solid Color decides by its own threshold.
    if (palette != kSolidColor && LeftAsTheSet<D>(ctx, n, px)) return Err::None;
    return ApplyByTable<D>(ctx, x.memo, x.orbit, palette, n, px);
}

// The colour of count n in the pixel of the layer's depth; see ApplyPalette.
inline Err ApplyTo(const RenderContext& ctx, const Extras& x, std::uint32_t n, void* pixel) {
    if ((ctx.layer_world->flags & kWorldFlagDeep) != 0) {
        return Apply<Depth16>(ctx, x, n, static_cast<Pixel16*>(pixel));
    }
    return Apply<Depth8>(ctx, x, n, static_cast<Pixel8*>(pixel));
}

}  // namespace zv::palette_rules
