// Window positions to points of the plane, plane positions to 16.16 points, and the writing of
// parameter values that an event changes. No exceptions: everything here reports codes.
#pragma once

#include <cstdint>

#include "engine/render_context.h"
#include "host/err.h"

namespace zv {

// Window positions whose 16.16 point fits 32 bits.
constexpr std::int32_t kWindowMin = -32768;
constexpr std::int32_t kWindowMax = 32767;

// Maps window position (x, y) through the event's callbacks and the context's view into *out
// (imaginary part first). Err::BadWindowPoint for a position without a 16.16 point, or the
// failing callback's code; *out is written only on success.
[[nodiscard]] Err WindowToPlane(std::int32_t x, std::int32_t y, const RenderContext& ctx,
                                OrbitEntry* out) noexcept;

enum class Write : bool { Set, Add };

// Sets (or adds to) the value of a float-slider parameter and marks it changed; any other
// index is left alone. The value is not clamped to the parameter's range.
void WriteParam(const RenderContext& ctx, std::uint16_t index, Write mode, double value) noexcept;

// u in layer pixels to 16.16, rounding halves away from zero. False, with *out untouched, when
// the result does not fit 32 bits or u is not a number.
[[nodiscard]] bool ToFixed(double u, Fixed* out) noexcept;

}  // namespace zv
