// The four updates z <- z^p + c, written once for a scalar double and for the SIMD lane types
// of the fast kernels, so that every kernel performs the same operations in the same order.
// Must not hold anything but the algebra: it is included by translation units compiled for
// other instruction sets, and a shared non-template entity would be emitted for each of them.
#pragma once

namespace zv::equations {

// 2x, as x + x. A lane set may specialise it as x * 2.0, which gives the same bits for every
// value (both are exact up to the same overflow, and NaN passes through either) and moves the
// operation from the adders to the multipliers.
template <typename T>
struct Doubling {
    static T Twice(T x) { return x + x; }
};

// Each Step forms the powers by repeated multiplication, computes the new z from the old one
// in the written order (products before sums, both left to right) and returns the squared
// modulus of the old z, which is what the escape test reads. T is double or a vector of
// doubles; a literal multiplies every lane alike.
struct Pow2 {
    template <typename T>
    static T Step(T x, T y, T cr, T ci, T& nx, T& ny) {
        const T x2 = x * x, y2 = y * y;
        nx = x2 - y2 + cr;
        ny = Doubling<T>::Twice(x) * y + ci;
        return x2 + y2;
    }
};

struct Pow3 {
    template <typename T>
    static T Step(T x, T y, T cr, T ci, T& nx, T& ny) {
        const T x2 = x * x, x3 = x2 * x;
        const T y2 = y * y, y3 = y2 * y;
        nx = x3 - x * 3 * y2 + cr;
        ny = x2 * 3 * y - y3 + ci;
        return x2 + y2;
    }
};

struct Pow5 {
    template <typename T>
    static T Step(T x, T y, T cr, T ci, T& nx, T& ny) {
        const T x2 = x * x, x3 = x2 * x, x4 = x3 * x, x5 = x4 * x;
        const T y2 = y * y, y3 = y2 * y, y4 = y3 * y, y5 = y4 * y;
        nx = x5 - x3 * 10 * y2 + x * 5 * y4 + cr;
        ny = x4 * 5 * y - x2 * 10 * y3 + y5 + ci;
        return x2 + y2;
    }
};

struct Pow7 {
    template <typename T>
    static T Step(T x, T y, T cr, T ci, T& nx, T& ny) {
        const T x2 = x * x, x3 = x2 * x, x4 = x3 * x, x5 = x4 * x, x6 = x5 * x, x7 = x6 * x;
        const T y2 = y * y, y3 = y2 * y, y4 = y3 * y, y5 = y4 * y, y6 = y5 * y, y7 = y6 * y;
        nx = x7 - x5 * 21 * y2 + x3 * 35 * y4 - x * 7 * y6 + cr;
        ny = x6 * 7 * y - x4 * 35 * y3 + x2 * 21 * y5 - y7 + ci;
        return x2 + y2;
    }
};

}  // namespace zv::equations
