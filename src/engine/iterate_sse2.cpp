// The SSE2 lanes (two doubles a vector), which every x86-64 processor has, and the choice of
// the lane set at run time.
#include <emmintrin.h>

#include "engine/equations.h"
#include "engine/iterate_avx2.h"
#include "engine/iterate_simd.h"
#include "engine/lanes.h"

namespace zv {
namespace {

struct Sse2 {
    typedef double V __attribute__((vector_size(16)));
    typedef long long M __attribute__((vector_size(16)));
    static constexpr int kWidth = 2;
    static constexpr int kVectors = 6;
    static bool AllZero(M m) { return _mm_movemask_pd(__builtin_bit_cast(__m128d, m)) == 0; }
    static bool AnyFailed(M passed, M alive) {
        return _mm_movemask_pd(__builtin_bit_cast(__m128d, alive & ~passed)) != 0;
    }
    static V Load(const double* p) { return __builtin_bit_cast(V, _mm_loadu_pd(p)); }
};

using Sse2Table = lanes::Table<Sse2, equations::Pow2, equations::Pow3, equations::Pow5,
                               equations::Pow7>;

const BatchKernel* KernelsOf(LaneSet set) {
    if (set == LaneSet::Avx2) return Avx2BatchKernels();
    return Sse2Table::kKernels;
}

}  // namespace

bool LaneSetAvailable(LaneSet set) noexcept {
    if (set == LaneSet::Sse2) return true;
    return Avx2BatchKernels() != nullptr && __builtin_cpu_supports("avx2");
}

void IterateBatchWith(LaneSet set, std::uint32_t row, const BatchSamples& samples, std::size_t n,
                      std::uint32_t limit, std::uint32_t* counts) noexcept {
    KernelsOf(set)[row](samples, n, limit, counts);
}

void IterateBatch(std::uint32_t row, const BatchSamples& samples, std::size_t n,
                  std::uint32_t limit, std::uint32_t* counts) noexcept {
    static const BatchKernel* const kBest =
        KernelsOf(LaneSetAvailable(LaneSet::Avx2) ? LaneSet::Avx2 : LaneSet::Sse2);
    kBest[row](samples, n, limit, counts);
}

}  // namespace zv
