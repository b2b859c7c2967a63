// One sample: z0 and c from the set choice, the iteration, and the palette.
#include "engine/evaluate.h"

#include <array>
#include <utility>

#include "engine/iterate.h"
#include "engine/module_state.h"
#include "engine/palette_rules.h"
#include "engine/pixel_colour.h"
#include "engine/sample_start.h"

namespace zv {
namespace {

// 1/(re + i im) plus the post-inversion offset; the origin maps to the offset itself.
PlanePoint Invert(const SampleInputs& in, PlanePoint p) {
    const double r2 = p.re * p.re + p.im * p.im;
    double re1 = p.re;
    double im1 = p.im;
    if (r2 != 0) {
        re1 = p.re / r2;
        im1 = -(p.im / r2);
    }
    return {in.offset.re + re1, in.offset.im + im1};
}

using StartRule = SampleStart (*)(const SampleInputs&, PlanePoint);

// By set choice 1 to 6. The Mandelbrot centre is also the constant of every Julia mode.
constexpr std::array<StartRule, 6> kSetChoices = {
    [](const SampleInputs&, PlanePoint p) {
        return SampleStart{{0, 0}, p};
    },
    [](const SampleInputs& in, PlanePoint p) {
        return SampleStart{{0, 0}, Invert(in, p)};
    },
    [](const SampleInputs& in, PlanePoint p) {
        return SampleStart{in.julia_centre, p};
    },
    [](const SampleInputs& in, PlanePoint p) {
        return SampleStart{in.julia_centre, Invert(in, p)};
    },
    [](const SampleInputs& in, PlanePoint p) {
        return SampleStart{p, in.mandel_centre};
    },
    [](const SampleInputs& in, PlanePoint p) {
        return SampleStart{Invert(in, p), in.mandel_centre};
    },
};

// One rule over many points, written straight into the lanes' arrays: the rule is inlined, so
// no start is handed back through memory.
template <StartRule Rule>
void FillStarts(const SampleInputs& in, const PlanePoint* points, std::size_t n,
                const StartArrays& out) {
    for (std::size_t i = 0; i < n; ++i) {
        const SampleStart s = Rule(in, points[i]);
        out.z0_re[i] = s.z0.re;
        out.z0_im[i] = s.z0.im;
        out.c_re[i] = s.c.re;
        out.c_im[i] = s.c.im;
    }
}

using StartsRule = void (*)(const SampleInputs&, const PlanePoint*, std::size_t,
                            const StartArrays&);

template <std::size_t... I>
constexpr std::array<StartsRule, sizeof...(I)> ManyRules(std::index_sequence<I...>) {
    return {&FillStarts<kSetChoices[I]>...};
}

constexpr std::array<StartsRule, 6> kSetChoicesMany =
    ManyRules(std::make_index_sequence<kSetChoices.size()>{});

}  // namespace

SampleStart StartOf(const SampleInputs& inputs, PlanePoint p) {
    return kSetChoices[static_cast<std::size_t>(inputs.set_choice - 1)](inputs, p);
}

void StartsOf(const SampleInputs& inputs, const PlanePoint* points, std::size_t n,
              const StartArrays& out) {
    kSetChoicesMany[static_cast<std::size_t>(inputs.set_choice - 1)](inputs, points, n, out);
}

template <typename D>
Err Evaluate(const RenderContext& ctx, double re, double im, typename D::Pixel* pixel,
             OrbitEntry* orbit) {
    if (!ClearColour<typename D::Pixel>(pixel)) return Err::None;
    const SampleStart start = StartOf(CurrentInputs(ctx), {re, im});
    const std::uint32_t n = IterateEquation(ctx, start.z0.re, start.z0.im, start.c.re, start.c.im,
                                            ctx.escape_limit, orbit);
    return palette_rules::Apply<D>(ctx, {nullptr, orbit}, n, pixel);
}

Err EvaluatePointWith(const RenderContext& ctx, double re, double im, void* pixel,
                      OrbitEntry* orbit, bool deep) {
    if (deep)
        return Evaluate<palette_rules::Depth16>(ctx, re, im, static_cast<Pixel16*>(pixel), orbit);
    return Evaluate<palette_rules::Depth8>(ctx, re, im, static_cast<Pixel8*>(pixel), orbit);
}

Err EvaluatePoint(const RenderContext& ctx, double re, double im, void* pixel) {
    return EvaluatePointWith(ctx, re, im, pixel, ctx.orbit,
                             (ctx.layer_world->flags & kWorldFlagDeep) != 0);
}

}  // namespace zv
