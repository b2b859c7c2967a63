// The lane sets compiled on their own for a wider instruction set (AVX2, AVX-512; never FMA):
// their kernels, called only after the processor has been asked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/iterate_simd.h"
#include "engine/sample_inputs.h"

namespace zv {

using BatchKernel = void (*)(const BatchSamples&, std::size_t, std::uint32_t, std::uint32_t*);
using CoordinatesKernel = void (*)(const PlaneAxis& axis, std::size_t n, double* p);
using StartsKernel = void (*)(const SampleInputs&, std::size_t n, const StartArrays& starts);

struct LaneKernels {
    const BatchKernel* iterate;  // by equation row
    CoordinatesKernel coordinates;
    const StartsKernel* starts;  // by set choice 1 to 6
};

// Null where this build has no such lanes.
const LaneKernels* Avx2Kernels() noexcept;
const LaneKernels* Avx512Kernels() noexcept;

}  // namespace zv
