// The snapshot of parameters and layer geometry that every use of the complex plane takes,
// and the mappings between pixels, layer positions and points of the plane.
#pragma once

#include <cstdint>

#include "engine/palette_memo.h"
#include "engine/palette_terms.h"
#include "engine/row_batch.h"
#include "host/err.h"
#include "host/event.h"
#include "host/param_def.h"
#include "host/records.h"

namespace zv {

// One OrbitBuffer entry; imaginary part first, as the stored layout has it.
struct OrbitEntry {
    double im;
    double re;
};
static_assert(sizeof(OrbitEntry) == 16);

struct PlanePoint {
    double re;
    double im;
};

struct RenderContext {
    InData* host = nullptr;
    ParamDef** params = nullptr;
    EventRecord* event = nullptr;
    std::int32_t origin_y = 0;
    std::int32_t origin_x = 0;
    std::int32_t limit_y = 0;
    std::int32_t limit_x = 0;
    double view_im_min = 0;
    double view_re_min = 0;
    double view_im_max = 0;
    double view_re_max = 0;
    World* reference_world = nullptr;
    HostHandle orbit_handle = nullptr;
    OrbitEntry* orbit = nullptr;
    std::int16_t oversample_factor = 0;
    double oversample_factor_sq = 0;
    double oversample_step = 0;
    std::uint16_t group_offset = 0;
    std::uint32_t palette = 0;
    std::uint32_t escape_limit = 0;
    std::uint8_t transparent = 0;
    double cycle_steps = 0;
    double hue = 0;
    double cycle_offset = 0;
    World* layer_world = nullptr;
    // Bumped wherever the module changes the mapping, the escape limit or the oversampling of
    // a built context, so that counts kept for the old values are not used.
    std::uint32_t generation = 0;
    // Counts the plain and the oversampling pass made ahead of their calls; see
    // engine/sample_batch.h.
    RowBatch row_batch;
    SubSampleBatch sub_samples;
    // The palettes' terms for cycle_steps and cycle_offset; see engine/palette_terms.h.
    PaletteTerms palette_terms;
    // Colours already worked out by count, filled as the palettes run; see
    // engine/palette_memo.h.
    mutable PaletteMemo palette_memo;
};

// Fills ctx; always returns Err::None. ctx.orbit_handle and ctx.orbit must be none beforehand.
// Host values outside their parameter's range are brought into it: escape limit 1 to
// 1,000,000, cycle steps 1 to 32768, oversample factor 2 to 16 (NaN takes the default),
// palette 1 to 7, transparent 0 or 1. The OrbitBuffer (Escape Angle only) holds
// max(escape_limit, 2) entries; if the host has no memory for it or cannot lock it, orbit and
// orbit_handle stay none.
Err BuildRenderContext(InData* in, ParamDef** params, EventRecord* event, bool other_group,
                       RenderContext* ctx);

// Unlocks and disposes of the context's OrbitBuffer, if it has one; whoever built it calls this.
void ReleaseOrbitBuffer(RenderContext* ctx);

// Whether the host's list holds every entry, the layer and the 31 parameters, that contexts
// and ReadParam read; a command given a list with a gap must not build a context from it.
bool HasEveryParam(ParamDef* const* params);

// Current value of parameter `index` as a double; 0.0 for group markers and bad indices.
double ReadParam(const RenderContext& ctx, std::uint16_t index);

// Nearest integer, halves toward positive infinity.
std::int32_t RoundHalfUp(double x);

// The 32-bit pixel difference as a double, without overflowing for extreme origins.
inline double PixelSpan(std::int32_t origin, std::int32_t limit) {
    return static_cast<double>(static_cast<std::int64_t>(limit) - origin);
}

// Inline, so that the loops over many samples keep it in their own code.
inline PlanePoint PixelToPlane(const RenderContext& ctx, std::int32_t x, std::int32_t y, double dx,
                               double dy) {
    const double re = (((x + dx) - ctx.origin_x) / PixelSpan(ctx.origin_x, ctx.limit_x)) *
                          (ctx.view_re_max - ctx.view_re_min) +
                      ctx.view_re_min;
    const double im = (((y + dy) - ctx.origin_y) / PixelSpan(ctx.origin_y, ctx.limit_y)) *
                          (ctx.view_im_max - ctx.view_im_min) +
                      ctx.view_im_min;
    return {re, im};
}
PlanePoint LayerToPlane(const RenderContext& ctx, double u, double v);
void PlaneToLayer(const RenderContext& ctx, double re, double im, double* u, double* v);

}  // namespace zv
