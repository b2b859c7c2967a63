// Defined conversions from double to integer for every value that reaches the engine from the
// host: truncation toward zero that saturates at the type's bounds, with NaN giving 0.
#pragma once

#include <limits>

namespace zv {

// The integer part of v as T. A plain cast is undefined when the integer part does not fit;
// here values below the range give the minimum, above it the maximum, and NaN gives 0.
template <typename T>
constexpr T TruncTo(double v) {
    constexpr double kLow = static_cast<double>(std::numeric_limits<T>::min());
    // One past the maximum; exact in double for every integer width up to 64 bits.
    constexpr double kHighExcl = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    if (!(v == v)) return 0;
    if (v <= kLow - 1.0) return std::numeric_limits<T>::min();
    if (v >= kHighExcl) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// v brought into [lo, hi]; NaN becomes `fallback` (the parameter's default).
constexpr double ClampParam(double v, double lo, double hi, double fallback) {
    if (!(v == v)) return fallback;
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

}  // namespace zv
