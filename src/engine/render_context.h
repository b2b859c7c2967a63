// The view of one command that every use of the complex plane takes (parameters and layer
// geometry, read once), and the mappings between pixels, layer positions and points of the
// plane.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/module_state.h"
#include "engine/palette_terms.h"
#include "engine/sample_inputs.h"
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

struct RenderContext;

// Only BuildRenderContext can make a key, so only it makes contexts.
class RenderContextKey {
    RenderContextKey() = default;
    friend Err BuildRenderContext(InData*, ParamDef**, EventRecord*, bool,
                                  std::optional<RenderContext>*);
};

// What one command sees, made by BuildRenderContext alone and only read after: the host does not
// change the parameter values it handed in during a command, so they are read once here. What a
// pass remembers to go faster lives in that pass's PassCache, never here. The context owns its
// OrbitBuffer and gives it back when it goes.
struct RenderContext {
    explicit RenderContext(RenderContextKey) {}
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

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
    // Read once for the command, like the fields above.
    std::uint32_t equation_row = 0;  // 0 to 3: exponents 2, 3, 5, 7
    bool edge_highlight = false;
    // By OverlayPass: the plain set, and the companion set the overlay draws.
    SampleInputs sample_inputs[2]{};
    // The palettes' terms for cycle_steps and cycle_offset; see engine/palette_terms.h.
    PaletteTerms palette_terms;
};

// The inputs of a sample evaluated under OverlayPass value `overlay`.
inline const SampleInputs& InputsOf(const RenderContext& ctx, std::uint8_t overlay) {
    return ctx.sample_inputs[overlay != 0 ? 1 : 0];
}

// The inputs of a sample evaluated now: the one read, per callback, of what differs between the
// passes of one view.
inline const SampleInputs& CurrentInputs(const RenderContext& ctx) {
    return InputsOf(ctx, OverlayPass);
}

// Makes *ctx; always returns Err::None. Host values outside their parameter's range are brought
// into it: escape limit 1 to 1,000,000, cycle steps 1 to 32768, oversample factor 2 to 16 (NaN
// takes the default), palette 1 to 7, set choice 1 to 6, equation 1 to 4, transparent 0 or 1.
// The OrbitBuffer (Escape Angle only) holds max(escape_limit, 2) entries; if the host has no
// memory for it or cannot lock it, orbit and orbit_handle stay none.
Err BuildRenderContext(InData* in, ParamDef** params, EventRecord* event, bool other_group,
                       std::optional<RenderContext>* ctx);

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
