// Escape-time iteration of z <- z^p + c, with and without recording the orbit.
#pragma once

#include <cstdint>

#include "engine/render_context.h"

namespace zv {

// Escape count of z0 under c with limit L. With `orbit` given, records c in entry 0 and the
// iterates from entry 1 on; the buffer must have room for max(L, 2) entries. The equation is
// read from the context's parameters at every call; nothing else of the context is used.
std::uint32_t IterateEquation(const RenderContext& ctx, double z0_re, double z0_im, double c_re,
                              double c_im, std::uint32_t limit, OrbitEntry* orbit);

// The row of the kernel tables for the context's equation: 0 to 3 for exponents 2, 3, 5, 7.
std::uint32_t EquationRow(const RenderContext& ctx);

// The plain loop without recording, never a fast path: the reference for every fast kernel.
std::uint32_t IterateReference(std::uint32_t row, double z0_re, double z0_im, double c_re,
                               double c_im, std::uint32_t limit);

}  // namespace zv
