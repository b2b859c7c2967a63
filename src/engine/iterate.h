// Escape-time iteration of z <- z^p + c, with and without recording the orbit.
#pragma once

#include <cstdint>

#include "engine/render_context.h"

namespace zv {

// Escape count of z0 under c with limit L. With `orbit` given, records c in entry 0 and the
// iterates from entry 1 on; the buffer must have room for max(L, 2) entries. Of the context only
// its equation is used.
std::uint32_t IterateEquation(const RenderContext& ctx, double z0_re, double z0_im, double c_re,
                              double c_im, std::uint32_t limit, OrbitEntry* orbit);

// The plain loop without recording, never a fast path: the reference for every fast kernel.
std::uint32_t IterateReference(std::uint32_t row, double z0_re, double z0_im, double c_re,
                               double c_im, std::uint32_t limit);

}  // namespace zv
