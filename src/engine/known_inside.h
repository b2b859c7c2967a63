// Samples of z^2 + c whose orbit from 0 is known never to escape: c well inside the main
// cardioid or the period-2 bulb. Their count is L + 1 for every limit, so no update need be made.
// The lanes kernel makes the same test (engine/known_inside_lanes.h) on every z^2 sample still
// alive after a few updates; KnownInside is the test for one sample.
#pragma once

namespace zv {

// Whether z0 is 0 and c lies where the attracting fixed point of z^2 + c, or its attracting
// 2-cycle, has a multiplier of modulus below kKnownInsideMultiplier. False for NaN and
// infinite values.
inline constexpr double kKnownInsideMultiplier = 0.99;
bool KnownInside(double z0_re, double z0_im, double c_re, double c_im);

}  // namespace zv
