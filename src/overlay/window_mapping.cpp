// Window positions to points of the plane, 16.16 rounding, and parameter writes for events.
// Must not call the host's tables except through host/host_calls.h.
#include "overlay/window_mapping.h"

#include "host/host_calls.h"
#include "params/param_table.h"

namespace zv {

namespace {

constexpr double kFixedOne = 65536.0;
constexpr double kFixedToUnit = 1.0 / 65536.0;  // exactly 2^-16

}  // namespace

Err WindowToPlane(std::int32_t x, std::int32_t y, const RenderContext& ctx,
                  OrbitEntry* out) noexcept {
    // Beyond this range x * 65536 overflows 32 bits; the host could only be handed garbage.
    if (x < kWindowMin || x > kWindowMax || y < kWindowMin || y > kWindowMax) {
        return Err::BadWindowPoint;
    }
    FixedPoint p{x * 65536, y * 65536};
    if (const Err e = host::WindowToComposition(*ctx.event, &p); e != Err::None) return e;
    if (const Err e = host::CompositionToLayer(*ctx.host, *ctx.event, &p); e != Err::None) {
        return e;
    }
    const double u = static_cast<double>(p.x) * kFixedToUnit;
    const double v = static_cast<double>(p.y) * kFixedToUnit;
    const PlanePoint z = LayerToPlane(ctx, u, v);
    out->im = z.im;
    out->re = z.re;
    return Err::None;
}

void WriteParam(const RenderContext& ctx, std::uint16_t index, Write mode, double value) noexcept {
    if (!IsFloatSlider(index) || ctx.params == nullptr || ctx.params[index] == nullptr) return;
    ParamDef& def = *ctx.params[index];
    def.u.slider.value = mode == Write::Add ? value + def.u.slider.value : value;
    def.id |= kParamChanged;
}

bool ToFixed(double u, Fixed* out) noexcept {
    const double scaled = u >= 0 ? u * kFixedOne + 0.5 : u * kFixedOne - 0.5;
    // Truncation keeps the value only strictly inside (-2^31 - 1, 2^31); NaN fails both tests.
    if (!(scaled > -2147483649.0 && scaled < 2147483648.0)) return false;
    *out = static_cast<Fixed>(scaled);
    return true;
}

}  // namespace zv
