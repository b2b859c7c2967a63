// One sample: z0 and c from the set choice, the iteration, and the palette.
#include "engine/evaluate.h"

#include <array>
#include <utility>

#include "engine/convert.h"
#include "engine/iterate.h"
#include "engine/module_state.h"
#include "engine/palette.h"
#include "engine/pixel_colour.h"
#include "engine/sample_start.h"
#include "params/param_index.h"

namespace zv {
namespace {

// 1/(re + i im) plus the post-inversion offset; the origin maps to the offset itself.
PlanePoint Invert(const RenderContext& ctx, PlanePoint p) {
    const double r2 = p.re * p.re + p.im * p.im;
    double re1 = p.re;
    double im1 = p.im;
    if (r2 != 0) {
        re1 = p.re / r2;
        im1 = -(p.im / r2);
    }
    return {ReadParam(ctx, PARAM_OFFSET_X) + re1, ReadParam(ctx, PARAM_OFFSET_Y) + im1};
}

PlanePoint JuliaCentre(const RenderContext& ctx) {
    return {ReadParam(ctx, PARAM_JULIA_X), ReadParam(ctx, PARAM_JULIA_Y)};
}

// The Mandelbrot centre is also the constant of every Julia mode.
PlanePoint MandelCentre(const RenderContext& ctx) {
    return {ReadParam(ctx, PARAM_MANDEL_X), ReadParam(ctx, PARAM_MANDEL_Y)};
}

using StartRule = SampleStart (*)(const RenderContext&, PlanePoint);

// By set choice 1 to 6.
constexpr std::array<StartRule, 6> kSetChoices = {
    [](const RenderContext&, PlanePoint p) {
        return SampleStart{{0, 0}, p};
    },
    [](const RenderContext& ctx, PlanePoint p) {
        return SampleStart{{0, 0}, Invert(ctx, p)};
    },
    [](const RenderContext& ctx, PlanePoint p) {
        return SampleStart{JuliaCentre(ctx), p};
    },
    [](const RenderContext& ctx, PlanePoint p) {
        return SampleStart{JuliaCentre(ctx), Invert(ctx, p)};
    },
    [](const RenderContext& ctx, PlanePoint p) {
        return SampleStart{p, MandelCentre(ctx)};
    },
    [](const RenderContext& ctx, PlanePoint p) {
        return SampleStart{Invert(ctx, p), MandelCentre(ctx)};
    },
};

// One rule over many points, written straight into the lanes' arrays: the rule is inlined, so
// no start is handed back through memory.
template <StartRule Rule>
void FillStarts(const RenderContext& ctx, const PlanePoint* points, std::size_t n,
                const StartArrays& out) {
    for (std::size_t i = 0; i < n; ++i) {
        const SampleStart s = Rule(ctx, points[i]);
        out.z0_re[i] = s.z0.re;
        out.z0_im[i] = s.z0.im;
        out.c_re[i] = s.c.re;
        out.c_im[i] = s.c.im;
    }
}

using StartsRule = void (*)(const RenderContext&, const PlanePoint*, std::size_t,
                            const StartArrays&);

template <std::size_t... I>
constexpr std::array<StartsRule, sizeof...(I)> ManyRules(std::index_sequence<I...>) {
    return {&FillStarts<kSetChoices[I]>...};
}

constexpr std::array<StartsRule, 6> kSetChoicesMany =
    ManyRules(std::make_index_sequence<kSetChoices.size()>{});

constexpr std::int32_t kMandelbrot = 1;
constexpr std::int32_t kJulia = 5;

}  // namespace

// The set choice in 1 to 6; a value outside takes the nearest choice, which uses the same
// parameter group that BuildRenderContext selected for it. The overlay draws the companion
// set plainly.
std::int32_t SetChoice(const RenderContext& ctx) {
    std::int32_t s = TruncTo<std::int32_t>(ReadParam(ctx, PARAM_SET_CHOICE));
    if (s < 1) s = 1;
    if (s > 6) s = 6;
    if (OverlayPass != 0) s = s < kJulia ? kJulia : kMandelbrot;
    return s;
}

SampleStart StartOf(const RenderContext& ctx, std::int32_t choice, PlanePoint p) {
    return kSetChoices[static_cast<std::size_t>(choice - 1)](ctx, p);
}

void StartsOf(const RenderContext& ctx, std::int32_t choice, const PlanePoint* points,
              std::size_t n, const StartArrays& out) {
    kSetChoicesMany[static_cast<std::size_t>(choice - 1)](ctx, points, n, out);
}

Err EvaluatePoint(RenderContext& ctx, double re, double im, void* pixel) {
    if (!ClearSampleColour(ctx, pixel)) return Err::None;
    const std::uint32_t limit = ctx.escape_limit;
    const SampleStart start = StartOf(ctx, SetChoice(ctx), {re, im});
    const std::uint32_t n =
        IterateEquation(ctx, start.z0.re, start.z0.im, start.c.re, start.c.im, limit, ctx.orbit);
    return ApplyPalette(ctx, n, pixel);
}

}  // namespace zv
