// Escape counts of many independent samples at once, in SIMD lanes: SSE2 everywhere on
// x86-64, AVX2 where the processor has it (chosen at run time). Each lane performs exactly
// the plain loop's operations in the same order; the counts equal the plain loop's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// The starts and constants of a batch, one entry per sample.
struct BatchSamples {
    const double* z0_re;
    const double* z0_im;
    const double* c_re;
    const double* c_im;
};

enum class LaneSet { Sse2, Avx2 };

// Whether this processor (and build) can run the lanes of `set`.
bool LaneSetAvailable(LaneSet set) noexcept;

// counts[i] = the plain loop's count for sample i under equation `row` (0 to 3: exponents 2,
// 3, 5, 7) and limit L, L below 2^32 - 1. The best available lane set is used.
void IterateBatch(std::uint32_t row, const BatchSamples& samples, std::size_t n,
                  std::uint32_t limit, std::uint32_t* counts) noexcept;

// The same with a chosen lane set, which must be available; for the proof tests and benchmarks.
void IterateBatchWith(LaneSet set, std::uint32_t row, const BatchSamples& samples, std::size_t n,
                      std::uint32_t limit, std::uint32_t* counts) noexcept;

}  // namespace zv
