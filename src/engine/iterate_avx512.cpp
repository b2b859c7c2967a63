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
    static constexpr bool kUntested = true;
    static constexpr bool kUntestedHigher = true;
    static constexpr bool kPairedTests = true;
    static constexpr std::int64_t kLookEvery = 16;
    static bool AllZero(M m) {
        const __m512i i = __builtin_bit_cast(__m512i, m);
        return _mm512_test_epi64_mask(i, i) == 0;
    }
    // One compare into a mask register per vector, of the lanes that fail (not less, or
    // unordered), and one test of two such masks. Written out because the intrinsic's 8-bit
    // mask is widened through a general register before the 16-bit test that AVX-512F has; the
    // compare clears the upper bits itself.
    static __mmask16 Failing(V r2, V four) {
        __mmask16 failed;
        asm("vcmppd $0x15, %2, %1, %0" : "=k"(failed) : "v"(r2), "v"(four));
        return failed;
    }
    static bool AllPassed(V r2, V four) {
        const __mmask16 failed = Failing(r2, four);
        return _mm512_kortestz(failed, failed) != 0;
    }
    static bool BothPassed(V a, V b, V four) {
        return _mm512_kortestz(Failing(a, four), Failing(b, four)) != 0;
    }
    // The alive lanes as a mask, then two compares each of which is masked by the one before.
    static bool AnyRepeat(V x, V y, V ax, V ay, V bx, V by, M alive) {
        const auto i = [](auto v) { return __builtin_bit_cast(__m512i, v); };
        const __mmask8 live = _mm512_test_epi64_mask(i(alive), i(alive));
        const __mmask8 a = _mm512_mask_cmpeq_epi64_mask(
            _mm512_mask_cmpeq_epi64_mask(live, i(x), i(ax)), i(y), i(ay));
        const __mmask8 b = _mm512_mask_cmpeq_epi64_mask(
            _mm512_mask_cmpeq_epi64_mask(live, i(x), i(bx)), i(y), i(by));
        return _mm512_kortestz(a, b) == 0;
    }
    static V Max(V a, V b) {  // masked, as Sqrt
        const __m512d d = __builtin_bit_cast(__m512d, a);
        return __builtin_bit_cast(V,
                                  _mm512_mask_max_pd(d, 0xFF, d, __builtin_bit_cast(__m512d, b)));
    }
    static V Load(const double* p) { return __builtin_bit_cast(V, _mm512_loadu_pd(p)); }
    // The masked form: the plain one starts from an undefined vector, which GCC 12 warns of.
    static V Sqrt(V v) {
        const __m512d d = __builtin_bit_cast(__m512d, v);
        return __builtin_bit_cast(V, _mm512_mask_sqrt_pd(d, 0xFF, d));
    }
};

}  // namespace

template <>
struct equations::Doubling<Avx512::V> {
    static Avx512::V Twice(Avx512::V x) {
        Avx512::V two = Avx512::V{} + 2.0;
        asm("" : "+v"(two));
        return x * two;
    }
};

namespace {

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
