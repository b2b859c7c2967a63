// The SSE2 lanes (two doubles a vector), which every x86-64 processor has, and the choice of
// the lane set at run time, for the iteration and the batch set-up alike. Elsewhere the same
// two-lane vectors are compiled for whatever the target offers.
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/equations.h"
#include "engine/iterate_simd.h"
#include "engine/lane_sets.h"
#include "engine/lanes.h"
#include "engine/setup_lanes.h"

namespace zv {
namespace {

// Binds the shared lane templates to a two-double vector and routes the batch entry points to a
// table of kernels. A call that names a LaneSet looks up that set's table, while one that doesn't
// uses the table Best settled on at its first use. The iteration kernel is then taken by equation
// row and the start function by set choice. A wider set's table can be null, so LaneSetAvailable
// must hold before that set is passed to a function ending in With.
struct Sse2 {
    typedef double V __attribute__((vector_size(16)));
    typedef long long M __attribute__((vector_size(16)));
    static constexpr int kWidth = 2;
    static constexpr int kVectors = 4;
    static constexpr bool kUntested = false;
    static constexpr bool kUntestedHigher = false;
    static constexpr bool kPairedTests = false;
    static constexpr std::int64_t kLookEvery = 32;
#if defined(__SSE2__)
    static unsigned MoveMask(M m) {
        // Reads just the sign bit of each lane, so m must be a comparison mask, all ones or all
        // zeros per lane: {-1, 0} gives 1, {-1, -1} gives 3.
        return static_cast<unsigned>(_mm_movemask_pd(__builtin_bit_cast(__m128d, m)));
    }
    static bool AllZero(M m) { return MoveMask(m) == 0; }
    // The intrinsics: the compiler makes lane-by-lane code of a vector comparison's result here.
    static __m128d Passing(V r2, V four) {
        // An ordered compare: a NaN in r2 yields zeros, so that lane counts as failed, just as the
        // plain loop stops on !(4.0 > r2).
        return _mm_cmplt_pd(__builtin_bit_cast(__m128d, r2), __builtin_bit_cast(__m128d, four));
    }
    static bool AllPassed(V r2, V four) { return _mm_movemask_pd(Passing(r2, four)) == 0x3; }
    static bool BothPassed(V a, V b, V four) {
        // Joining the masks first lets one movemask and one comparison answer for four samples.
        return _mm_movemask_pd(_mm_and_pd(Passing(a, four), Passing(b, four))) == 0x3;
    }
    static V Max(V a, V b) {
        // The operand order matters: with a NaN in either lane the instruction returns b, so
        // Max(NaN, 1) is 1 but Max(1, NaN) is NaN.
        return __builtin_bit_cast(
            V, _mm_max_pd(__builtin_bit_cast(__m128d, a), __builtin_bit_cast(__m128d, b)));
    }
    // The unaligned load, so p needs two readable doubles but no 16-byte alignment.
    static V Load(const double* p) { return __builtin_bit_cast(V, _mm_loadu_pd(p)); }
    static V Sqrt(V v) {
        return __builtin_bit_cast(V, _mm_sqrt_pd(__builtin_bit_cast(__m128d, v)));
    }
#else
    static unsigned MoveMask(M m) { return (m[0] != 0 ? 1u : 0u) | (m[1] != 0 ? 2u : 0u); }
    static bool AllZero(M m) { return (m[0] | m[1]) == 0; }
    static bool AllPassed(V r2, V four) { return MoveMask(r2 < four) == 0x3u; }
    static bool BothPassed(V a, V b, V four) { return MoveMask((a < four) & (b < four)) == 0x3u; }
    static V Max(V a, V b) { return a > b ? a : b; }  // b where unordered, as the instruction
    static V Load(const double* p) { return V{p[0], p[1]}; }
    static V Sqrt(V v) { return V{std::sqrt(v[0]), std::sqrt(v[1])}; }
#endif
};

using Sse2Table =
    lanes::Table<Sse2, equations::Pow2, equations::Pow3, equations::Pow5, equations::Pow7>;
using Sse2SetUp = lanes::SetUp<Sse2::V>;

constexpr LaneKernels kSse2Kernels = {Sse2Table::kKernels, &Sse2SetUp::Coordinates,
                                      Sse2SetUp::kStarts};

bool CpuSupports(LaneSet set) {
#if defined(__x86_64__) || defined(__i386__)
    // The processor's features are read here rather than trusted to a load-time constructor,
    // which a DLL linking the compiler's runtime statically may not have run yet.
    __builtin_cpu_init();
    if (set == LaneSet::Avx2) return __builtin_cpu_supports("avx2");
    if (set == LaneSet::Avx512) return __builtin_cpu_supports("avx512f");
#endif
    // Sse2 needs no query on x86; on other targets this line refuses both wider sets.
    return set == LaneSet::Sse2;
}

// Null means the build has no lanes for that set, whatever the processor offers; Sse2 is never
// null.
const LaneKernels* CompiledKernels(LaneSet set) {
    switch (set) {
        case LaneSet::Avx2:
            return Avx2Kernels();
        case LaneSet::Avx512:
            return Avx512Kernels();
        case LaneSet::Sse2:
            break;
    }
    return &kSse2Kernels;
}

// Dereferences without a check, so the set must have been compiled in.
const LaneKernels& KernelsOf(LaneSet set) { return *CompiledKernels(set); }

const LaneKernels& Best() {
    // Initialised once, even when several threads arrive together, so the processor is not queried
    // for every batch.
    static const LaneKernels& best = KernelsOf(BestLaneSet());
    return best;
}

}  // namespace

bool LaneSetAvailable(LaneSet set) noexcept {
    // Both halves are needed: a build can lack lanes the processor could run, or hold lanes it
    // cannot.
    return CompiledKernels(set) != nullptr && CpuSupports(set);
}

LaneSet BestLaneSet() noexcept {
    if (LaneSetAvailable(LaneSet::Avx512)) return LaneSet::Avx512;
    if (LaneSetAvailable(LaneSet::Avx2)) return LaneSet::Avx2;
    return LaneSet::Sse2;
}

void IterateBatchWith(LaneSet set, std::uint32_t row, const BatchSamples& samples, std::size_t n,
                      std::uint32_t limit, std::uint32_t* counts) noexcept {
    // The row is not checked here and must be 0 to 3.
    KernelsOf(set).iterate[row](samples, n, limit, counts);
}

void IterateBatch(std::uint32_t row, const BatchSamples& samples, std::size_t n,
                  std::uint32_t limit, std::uint32_t* counts) noexcept {
    Best().iterate[row](samples, n, limit, counts);
}

void PlaneCoordinatesWith(LaneSet set, const PlaneAxis& axis, std::size_t n, double* p) noexcept {
    KernelsOf(set).coordinates(axis, n, p);
}

void BatchStartsWith(LaneSet set, const SampleInputs& inputs, std::size_t n,
                     const StartArrays& starts) noexcept {
    // Set choices count from 1, so choice 1 takes entry 0 and a choice of 0 would fall outside the
    // table.
    KernelsOf(set).starts[inputs.set_choice - 1](inputs, n, starts);
}

void PlaneCoordinates(const PlaneAxis& axis, std::size_t n, double* p) noexcept {
    Best().coordinates(axis, n, p);
}

void BatchStarts(const SampleInputs& inputs, std::size_t n, const StartArrays& starts) noexcept {
    Best().starts[inputs.set_choice - 1](inputs, n, starts);
}

}  // namespace zv
