// The escape count without recording, with exact cycle detection: the same result as the
// plain loop for every point, found early for points whose orbit repeats itself.
#pragma once

#include <cstdint>

namespace zv {

// min(e + 1, L + 1) as the plain loop of `row` (0 to 3: exponents 2, 3, 5, 7) gives it.
// `limit` is below 2^32 - 1.
std::uint32_t IteratePeriodic(std::uint32_t row, double z0_re, double z0_im, double c_re,
                              double c_im, std::uint32_t limit);

}  // namespace zv
