// Builds the per-command snapshot of parameters and layer geometry, reads parameter values by
// index, and maps pixels and layer positions to the plane. Host values outside a parameter's
// valid range are brought into it here, where they are read, so later code can rely on them.
#include "engine/render_context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/convert.h"
#include "host/host_calls.h"
#include "params/param_index.h"
#include "params/param_table.h"

namespace zv {
namespace {

// Each index's value kind from the parameter table, in an array for a lookup without a walk.
constexpr std::array<ParamKind, PARAM_COUNT> kValueKinds = [] {
    std::array<ParamKind, PARAM_COUNT> k{};
    for (std::uint16_t i = 0; i < PARAM_COUNT; ++i) k[i] = ValueKindOf(i);
    return k;
}();

// Valid ranges of the values that would otherwise divide by zero, never stop or overflow.
// NaN takes the default.
constexpr double kEscapeLimitMin = 1, kEscapeLimitMax = 1000000, kEscapeLimitDefault = 300;
constexpr double kCycleStepsMin = 1, kCycleStepsMax = 32768, kCycleStepsDefault = 29;
constexpr double kOversampleMin = 2, kOversampleMax = 16, kOversampleDefault = 4;
constexpr std::int32_t kPaletteFirst = 1, kPaletteLast = 7;
constexpr std::int32_t kEquationFirst = 1, kEquationLast = 4;
constexpr std::int32_t kSetChoiceFirst = 1, kSetChoiceLast = 6;
constexpr std::int32_t kMandelbrotChoice = 1, kJuliaChoice = 5;
constexpr double kEscapeAnglePalette = 5.0;
constexpr std::uint32_t kBlackAndWhitePalette = 3;

// Every OrbitBuffer has room for at least two entries: with a limit of 1 the recording loop
// still writes c and z1.
constexpr std::uint64_t kOrbitMinEntries = 2;

// 16.16 degrees into [0, 360).
double NormalizeAngle(const InData& in, Fixed fixed) {
    double a = fixed * 1.52587890625e-5;
    while (a < 0) a += 360;
    a = host::Fmod(in, a, 360);
    return a == 360 ? 0 : a;
}

// origin + extent, saturated to 32 bits (the extent may be saturated itself).
std::int32_t AddSaturated(std::int32_t origin, std::int32_t extent) {
    const std::int64_t sum = static_cast<std::int64_t>(origin) + extent;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(sum);
}

double Ratio(const Rational& r) { return static_cast<double>(r.num) / static_cast<double>(r.den); }

}  // namespace

std::int32_t RoundHalfUp(double x) {
    if (x > 0) return TruncTo<std::int32_t>(x + 0.5);
    const double up = x + 0.5;
    if (up == std::trunc(up)) return TruncTo<std::int32_t>(x);
    return TruncTo<std::int32_t>(x - 0.5);
}

bool HasEveryParam(ParamDef* const* params) {
    if (params == nullptr) return false;
    for (std::uint16_t i = PARAM_INPUT; i < PARAM_COUNT; ++i) {
        if (params[i] == nullptr) return false;
    }
    return true;
}

double ReadParam(const RenderContext& ctx, std::uint16_t index) {
    // Markers, the layer and bad indices give 0 without reading the parameter list at all.
    if (index >= PARAM_COUNT || kValueKinds[index] == ParamKind::Layer) return 0.0;
    const ParamValue& v = ctx.params[index]->u;
    switch (kValueKinds[index]) {
        case ParamKind::Popup:
            return v.popup.value;
        case ParamKind::Checkbox:
            return v.checkbox.value;
        case ParamKind::FloatSlider:
            return v.slider.value;
        case ParamKind::Angle:
            return NormalizeAngle(*ctx.host, v.angle.value);
        case ParamKind::Layer:
        case ParamKind::GroupStart:
        case ParamKind::GroupEnd:
            break;
    }
    return 0.0;
}

Err BuildRenderContext(InData* in, ParamDef** params, EventRecord* event, bool other_group,
                       std::optional<RenderContext>* ctx) {
    ctx->reset();
    RenderContext& c = ctx->emplace(RenderContextKey{});
    c.host = in;
    c.params = params;
    c.event = event;

    c.origin_y = in->origin_y;
    c.origin_x = in->origin_x;
    c.limit_y = AddSaturated(c.origin_y, RoundHalfUp(Ratio(in->downsample_y) * in->height));
    c.limit_x = AddSaturated(c.origin_x, RoundHalfUp(Ratio(in->downsample_x) * in->width));

    std::uint16_t g = ReadParam(c, PARAM_SET_CHOICE) >= 5.0 ? kJuliaGroup : kMandelGroup;
    if (other_group) g = OtherGroup(g);
    c.group_offset = g;

    const std::int16_t n = TruncTo<std::int16_t>(ClampParam(
        ReadParam(c, PARAM_OVERSAMPLE_FACTOR), kOversampleMin, kOversampleMax, kOversampleDefault));
    c.oversample_factor = n;
    c.oversample_factor_sq = n * n;
    c.oversample_step = 1.0 / (n + 1);

    c.layer_world = &params[PARAM_INPUT]->u.layer;

    std::int32_t palette = RoundHalfUp(ReadParam(c, PARAM_PALETTE));
    if (palette < kPaletteFirst) palette = kPaletteFirst;
    if (palette > kPaletteLast) palette = kPaletteLast;
    c.palette = static_cast<std::uint32_t>(palette);

    c.escape_limit = static_cast<std::uint32_t>(RoundHalfUp(ClampParam(
        ReadParam(c, g + kEscapeLimit), kEscapeLimitMin, kEscapeLimitMax, kEscapeLimitDefault)));

    // Any non-zero low byte counts as on, so the palettes see only 0 or 1.
    c.transparent =
        static_cast<std::uint8_t>(TruncTo<std::int32_t>(ReadParam(c, PARAM_TRANSPARENCY))) != 0;

    c.cycle_steps = TruncTo<std::uint32_t>(ClampParam(
        ReadParam(c, PARAM_CYCLE_STEPS), kCycleStepsMin, kCycleStepsMax, kCycleStepsDefault));

    c.hue = ReadParam(c, PARAM_HUE);
    c.cycle_offset = ReadParam(c, PARAM_CYCLE_OFFSET);
    c.palette_terms = MakePaletteTerms(c.cycle_steps, c.cycle_offset);

    c.equation_row =
        static_cast<std::uint32_t>(std::clamp(TruncTo<std::int32_t>(ReadParam(c, PARAM_EQUATION)),
                                              kEquationFirst, kEquationLast) -
                                   kEquationFirst);
    c.edge_highlight = ReadParam(c, PARAM_EDGE_HIGHLIGHT) != 0.0;
    // A set choice outside 1 to 6 takes the nearest, which uses the group selected above for it.
    // The overlay draws the companion set plainly: no inversion, z0 = 0 for the Mandelbrot set.
    const std::int32_t choice = std::clamp(TruncTo<std::int32_t>(ReadParam(c, PARAM_SET_CHOICE)),
                                           kSetChoiceFirst, kSetChoiceLast);
    SampleInputs inputs;
    inputs.julia_centre = {ReadParam(c, PARAM_JULIA_X), ReadParam(c, PARAM_JULIA_Y)};
    inputs.mandel_centre = {ReadParam(c, PARAM_MANDEL_X), ReadParam(c, PARAM_MANDEL_Y)};
    inputs.offset = {ReadParam(c, PARAM_OFFSET_X), ReadParam(c, PARAM_OFFSET_Y)};
    inputs.set_choice = choice;
    inputs.palette = c.palette;
    inputs.companion = false;
    c.sample_inputs[0] = inputs;
    inputs.set_choice = choice < kJuliaChoice ? kJuliaChoice : kMandelbrotChoice;
    inputs.palette = kBlackAndWhitePalette;
    inputs.companion = true;
    c.sample_inputs[1] = inputs;

    if (ReadParam(c, PARAM_PALETTE) == kEscapeAnglePalette) {
        const std::uint64_t entries =
            c.escape_limit < kOrbitMinEntries ? kOrbitMinEntries : c.escape_limit;
        c.orbit_handle = host::NewHandle(*in, entries * sizeof(OrbitEntry));
        if (c.orbit_handle != nullptr) {
            c.orbit = static_cast<OrbitEntry*>(host::LockHandle(*in, c.orbit_handle));
            // A buffer that cannot be locked is no buffer; it was never locked, so it is given
            // back without an unlock.
            if (c.orbit == nullptr) {
                host::DisposeHandle(*in, c.orbit_handle);
                c.orbit_handle = nullptr;
            }
        }
    }

    const double m = ReadParam(c, g + kMagnification);
    const double t = (m + 29) / 129;
    const double s = host::Exp(*in, host::Log(*in, 1e-17) * t) * 10000;

    const double w = in->width;
    const double h = in->height;
    double half_re;
    double half_im;
    if (h > w) {
        half_im = s * (h / w);
        half_re = s;
    } else {
        half_re = (w / h) * s;
        half_im = s;
    }
    half_re = half_re * Ratio(in->pixel_aspect);

    const double x = ReadParam(c, g + kCentreX);
    const double y = ReadParam(c, g + kCentreY);
    c.view_re_min = x - half_re;
    c.view_re_max = x + half_re;
    c.view_im_min = y - half_im;
    c.view_im_max = y + half_im;
    return Err::None;
}

RenderContext::~RenderContext() {
    if (orbit_handle == nullptr) return;
    host::UnlockHandle(*host, orbit_handle);
    host::DisposeHandle(*host, orbit_handle);
}

PlanePoint LayerToPlane(const RenderContext& ctx, double u, double v) {
    const double w = ctx.host->width;
    const double h = ctx.host->height;
    const double re = (u / w) * (ctx.view_re_max - ctx.view_re_min) + ctx.view_re_min;
    const double im = (v / h) * (ctx.view_im_max - ctx.view_im_min) + ctx.view_im_min;
    return {re, im};
}

void PlaneToLayer(const RenderContext& ctx, double re, double im, double* u, double* v) {
    *u = (re - ctx.view_re_min) / (ctx.view_re_max - ctx.view_re_min) * ctx.host->width;
    *v = (im - ctx.view_im_min) / (ctx.view_im_max - ctx.view_im_min) * ctx.host->height;
}

}  // namespace zv
