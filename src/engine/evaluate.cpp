// One sample: z0 and c from the set choice, the iteration, and the palette.
#include "engine/evaluate.h"

#include <cstddef>

#include "engine/iterate.h"
#include "engine/module_state.h"
#include "engine/palette_rules.h"
#include "engine/pixel_colour.h"
#include "engine/sample_start.h"
#include "engine/start_rules.h"

namespace zv {
namespace {

using StartRule = SampleStart (*)(const SampleInputs&, PlanePoint);

// Gathers the rule's four out-references into one returned SampleStart, which gives all six
// instantiations the same signature and lets them sit in a table of plain function pointers.
template <int kChoice>
SampleStart StartBy(const SampleInputs& in, PlanePoint p) {
    SampleStart s;
    start_rules::Start<kChoice>(in, p.re, p.im, s.z0.re, s.z0.im, s.c.re, s.c.im);
    return s;
}

// By set choice 1 to 6.
constexpr StartRule kSetChoices[6] = {&StartBy<1>, &StartBy<2>, &StartBy<3>,
                                      &StartBy<4>, &StartBy<5>, &StartBy<6>};

}  // namespace

SampleStart StartOf(const SampleInputs& inputs, PlanePoint p) {
    // The choice counts from 1 and the table from 0: choice 3 takes entry 2. Nothing checks the
    // range, and a choice of 0 would wrap to a huge index, so callers must pass 1 to 6.
    return kSetChoices[static_cast<std::size_t>(inputs.set_choice - 1)](inputs, p);
}

namespace {

template <typename D>
Err Evaluate(const RenderContext& ctx, const SampleInputs& in, double re, double im,
             typename D::Pixel* pixel, OrbitEntry* orbit) {
    // A false return ends the sample as a success before any iteration, so `orbit` is left
    // unwritten in that case.
    if (!ClearColour<typename D::Pixel>(pixel)) return Err::None;
    const SampleStart start = StartOf(in, {re, im});
    const std::uint32_t n = IterateEquation(ctx, start.z0.re, start.z0.im, start.c.re, start.c.im,
                                            ctx.escape_limit, orbit);
    // The palette gets the same buffer the iteration has just filled, so this call must come after
    // it. A null orbit leaves the palette only the count.
    return palette_rules::Apply<D>(ctx, {nullptr, orbit, in.palette}, n, pixel);
}

bool IsDeep(const RenderContext& ctx) { return (ctx.layer_world->flags & kWorldFlagDeep) != 0; }

}  // namespace

// `deep` alone decides how the untyped pixel is read and written, so it must match what the
// pointer really addresses.
Err EvaluatePointFor(const RenderContext& ctx, const SampleInputs& inputs, double re, double im,
                     void* pixel, OrbitEntry* orbit, bool deep) {
    if (deep) return Evaluate<Depth16>(ctx, inputs, re, im, static_cast<Pixel16*>(pixel), orbit);
    return Evaluate<Depth8>(ctx, inputs, re, im, static_cast<Pixel8*>(pixel), orbit);
}

Err EvaluatePointWith(const RenderContext& ctx, double re, double im, void* pixel,
                      OrbitEntry* orbit, bool deep) {
    return EvaluatePointFor(ctx, CurrentInputs(ctx), re, im, pixel, orbit, deep);
}

Err EvaluatePoint(const RenderContext& ctx, double re, double im, void* pixel) {
    return EvaluatePointFor(ctx, CurrentInputs(ctx), re, im, pixel, ctx.orbit, IsDeep(ctx));
}

}  // namespace zv
