// The AVX-512 lanes (eight doubles a vector). This file alone is compiled with AVX-512: it
// holds nothing but its own lane type's instantiations and one entry, so no code shared with
// the rest of the module is ever emitted with AVX-512 instructions.

// A multiply and an add are never fused into one rounding. GCC compiles this file without the
// instruction; Clang cannot have AVX-512F without it, so there contraction is forbidden in the
// source, before anything is included, whatever the command line says (the lanes call no
// fused intrinsic).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

#include "engine/lane_sets.h"

#if defined(__AVX512F__)
#include <immintrin.h>

#include <cstdint>

#include "engine/equations.h"
#include "engine/lanes.h"
#include "engine/setup_lanes.h"

#if defined(__FMA__) && !defined(__clang__)
#error "the lanes must not be compiled with fused multiply-add"
#endif

namespace zv {
namespace {

struct Avx512 {
    typedef double V __attribute__((vector_size(64)));
    typedef long long M __attribute__((vector_size(64)));
    static constexpr int kWidth = 8;
    static constexpr int kVectors = 4;
    static constexpr std::int64_t kLookEvery = 8;
    // A lane's mask is all ones or all zeros: its sign bit tells.
    static unsigned MoveMask(M m) {
        return static_cast<unsigned>(
            _mm512_test_epi64_mask(__builtin_bit_cast(__m512i, m), _mm512_set1_epi64(INT64_MIN)));
    }
    static bool AllZero(M m) {
        const __m512i i = __builtin_bit_cast(__m512i, m);
        return _mm512_test_epi64_mask(i, i) == 0;
    }
    static bool AllSet(M m) { return MoveMask(m) == 0xFFu; }
    static V Load(const double* p) { return __builtin_bit_cast(V, _mm512_loadu_pd(p)); }
    // The masked form: the plain one starts from an undefined vector, which GCC 12 warns of.
    static V Sqrt(V v) {
        const __m512d d = __builtin_bit_cast(__m512d, v);
        return __builtin_bit_cast(V, _mm512_mask_sqrt_pd(d, 0xFF, d));
    }
};

using Avx512Table =
    lanes::Table<Avx512, equations::Pow2, equations::Pow3, equations::Pow5, equations::Pow7>;
using Avx512SetUp = lanes::SetUp<Avx512::V>;

constexpr LaneKernels kAvx512Kernels = {Avx512Table::kKernels, &Avx512SetUp::Coordinates,
                                        Avx512SetUp::kStarts};

}  // namespace

const LaneKernels* Avx512Kernels() noexcept { return &kAvx512Kernels; }

}  // namespace zv

#else

namespace zv {

const LaneKernels* Avx512Kernels() noexcept { return nullptr; }

}  // namespace zv

#endif
