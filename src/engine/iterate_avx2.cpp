// The AVX2 lanes (four doubles a vector). This file alone is compiled with AVX2: it holds
// nothing but its own lane type's instantiations and one entry, so no code shared with the
// rest of the module is ever emitted with AVX2 instructions.
#include "engine/lane_sets.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "engine/equations.h"
#include "engine/lanes.h"
#include "engine/setup_lanes.h"

#if defined(__FMA__)
#error "the lanes must not be compiled with fused multiply-add"
#endif

namespace zv {
namespace {

struct Avx2 {
    typedef double V __attribute__((vector_size(32)));
    typedef long long M __attribute__((vector_size(32)));
    static constexpr int kWidth = 4;
    static constexpr int kVectors = 4;
    static constexpr bool kUntested = true;
    static constexpr bool kUntestedHigher = false;
    static constexpr bool kPairedTests = false;
    static constexpr std::int64_t kLookEvery = 16;
    static bool AllZero(M m) {
        const __m256i i = __builtin_bit_cast(__m256i, m);
        return _mm256_testz_si256(i, i) != 0;
    }
    // The lanes that fail (not less, or unordered) and one test of their sign bits.
    static __m256d Failing(V r2, V four) {
        return _mm256_cmp_pd(__builtin_bit_cast(__m256d, r2), __builtin_bit_cast(__m256d, four),
                             _CMP_NLT_UQ);
    }
    static bool AllPassed(V r2, V four) {
        const __m256d failed = Failing(r2, four);
        return _mm256_testz_pd(failed, failed) != 0;
    }
    static bool BothPassed(V a, V b, V four) { return AllPassed(a, four) && AllPassed(b, four); }
    static V Max(V a, V b) {
        return __builtin_bit_cast(
            V, _mm256_max_pd(__builtin_bit_cast(__m256d, a), __builtin_bit_cast(__m256d, b)));
    }
    static V Load(const double* p) { return __builtin_bit_cast(V, _mm256_loadu_pd(p)); }
    static V Sqrt(V v) {
        return __builtin_bit_cast(V, _mm256_sqrt_pd(__builtin_bit_cast(__m256d, v)));
    }
};

}  // namespace

// The multipliers have room to spare in the z^2 update; the adders do not. The compiler would
// turn x * 2.0 back into x + x, so the 2 is hidden from it.
template <>
struct equations::Doubling<Avx2::V> {
    static Avx2::V Twice(Avx2::V x) {
        Avx2::V two = Avx2::V{} + 2.0;
        asm("" : "+x"(two));
        return x * two;
    }
};

namespace {

using Avx2Table =
    lanes::Table<Avx2, equations::Pow2, equations::Pow3, equations::Pow5, equations::Pow7>;
using Avx2SetUp = lanes::SetUp<Avx2::V>;

constexpr LaneKernels kAvx2Kernels = {Avx2Table::kKernels, &Avx2SetUp::Coordinates,
                                      Avx2SetUp::kStarts};

}  // namespace

const LaneKernels* Avx2Kernels() noexcept { return &kAvx2Kernels; }

}  // namespace zv

#else

namespace zv {

const LaneKernels* Avx2Kernels() noexcept { return nullptr; }

}  // namespace zv

#endif
