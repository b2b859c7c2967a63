// Escape counts of many independent samples at once, in SIMD lanes: SSE2 everywhere on
// x86-64, AVX2 or AVX-512 where the processor has it (chosen at run time). Each lane performs
// exactly the plain loop's operations in the same order; the counts equal the plain loop's. The
// batch set-up (the samples' positions and starts) runs in the same lanes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/sample_inputs.h"

namespace zv {

// The starts and constants of a batch, one entry per sample.
struct BatchSamples {
    const double* z0_re;
    const double* z0_im;
    const double* c_re;
    const double* c_im;
};

enum class LaneSet { Sse2, Avx2, Avx512 };

// Every lane set, narrowest first; the proof tests run each one the processor has.
inline constexpr LaneSet kLaneSets[] = {LaneSet::Sse2, LaneSet::Avx2, LaneSet::Avx512};

// The widest lane set this processor can run: what IterateBatch and the set-up use.
LaneSet BestLaneSet() noexcept;

// Whether this processor (and build) can run the lanes of `set`.
bool LaneSetAvailable(LaneSet set) noexcept;

// counts[i] = the plain loop's count for sample i under equation `row` (0 to 3: exponents 2,
// 3, 5, 7) and limit L, L below 2^32 - 1. The best available lane set is used.
void IterateBatch(std::uint32_t row, const BatchSamples& samples, std::size_t n,
                  std::uint32_t limit, std::uint32_t* counts) noexcept;

// The same with a chosen lane set, which must be available; for the proof tests and benchmarks.
void IterateBatchWith(LaneSet set, std::uint32_t row, const BatchSamples& samples, std::size_t n,
                      std::uint32_t limit, std::uint32_t* counts) noexcept;

// PixelToPlane along one axis for n samples, in place: on entry p[i] is a sample's position in
// pixels (its column or row plus its sub-pixel offset, added as PixelToPlane adds them), on
// return ((p[i] - axis.origin) / axis.span) * axis.extent + axis.min.
void PlaneCoordinatesWith(LaneSet set, const PlaneAxis& axis, std::size_t n, double* p) noexcept;

// The starts of n points under inputs.set_choice, as StartOf makes them: on entry point i is
// (starts.c_re[i], starts.c_im[i]), where its constant goes; each point is read before its start
// is written.
void BatchStartsWith(LaneSet set, const SampleInputs& inputs, std::size_t n,
                     const StartArrays& starts) noexcept;

// The same with the best lane set.
void PlaneCoordinates(const PlaneAxis& axis, std::size_t n, double* p) noexcept;
void BatchStarts(const SampleInputs& inputs, std::size_t n, const StartArrays& starts) noexcept;

}  // namespace zv
