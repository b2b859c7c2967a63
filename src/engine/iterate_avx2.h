// The AVX2 lanes, compiled on their own with AVX2 enabled (and FMA not): called only after the
// processor has been asked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/iterate_simd.h"

namespace zv {

using BatchKernel = void (*)(const BatchSamples&, std::size_t, std::uint32_t, std::uint32_t*);

// The four kernels by equation row, or null where this build has no AVX2 lanes.
const BatchKernel* Avx2BatchKernels() noexcept;

}  // namespace zv
