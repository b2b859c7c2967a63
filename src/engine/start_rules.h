// The set choices' z0 and c, written once for one sample (T = double) and for the lanes of the
// batch set-up (T a vector of doubles), so that both perform the same operations in the same
// order. Like equations.h it holds nothing but templates over T: the lane files compiled for
// other instruction sets include it.
#pragma once

#include "engine/sample_inputs.h"

namespace zv::start_rules {

// x in every lane of T (for a vector, without an addition that would turn -0 into +0).
template <typename T>
T Splat(double x) {
    T v{};
    if constexpr (sizeof(T) == sizeof(double)) {
        v = x;
    } else {
        for (unsigned j = 0; j < sizeof(T) / sizeof(double); ++j) v[j] = x;
    }
    return v;
}

// 1/(re + i im) plus the offset; a point at the origin is not divided, so the origin maps to
// the offset itself. In lanes every quotient is formed and the origin's lanes keep the point.
template <typename T>
void Invert(const SampleInputs& in, T re, T im, T& out_re, T& out_im) {
    const T r2 = re * re + im * im;
    const auto divided = r2 != 0.0;
    const T re1 = divided ? re / r2 : re;
    const T im1 = divided ? -(im / r2) : im;
    out_re = Splat<T>(in.offset.re) + re1;
    out_im = Splat<T>(in.offset.im) + im1;
}

// z0 and c of the point (re, im) under set choice kChoice (1 to 6). The Mandelbrot centre is
// also the constant of every Julia mode.
template <int kChoice, typename T>
void Start(const SampleInputs& in, T re, T im, T& zr, T& zi, T& cr, T& ci) {
    if constexpr (kChoice == 1 || kChoice == 2) {
        zr = T{};
        zi = T{};
    } else if constexpr (kChoice == 3 || kChoice == 4) {
        zr = Splat<T>(in.julia_centre.re);
        zi = Splat<T>(in.julia_centre.im);
    }
    if constexpr (kChoice == 1 || kChoice == 3) {
        cr = re;
        ci = im;
    } else if constexpr (kChoice == 2 || kChoice == 4) {
        Invert(in, re, im, cr, ci);
    } else {
        cr = Splat<T>(in.mandel_centre.re);
        ci = Splat<T>(in.mandel_centre.im);
        if constexpr (kChoice == 5) {
            zr = re;
            zi = im;
        } else {
            Invert(in, re, im, zr, zi);
        }
    }
}

}  // namespace zv::start_rules
