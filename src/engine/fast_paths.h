// Whether this build of the module takes the fast paths (periodicity, SIMD lanes, row batches)
// or only the plain loop. Fixed when the module is linked: fast_paths_on.cpp or
// fast_paths_off.cpp provides the answer, so a reference build of the same sources can prove
// that both give the same bytes.
#pragma once

namespace zv {

// A constant of the linked object rather than a call: the palettes and the passes ask it for
// every sample.
extern const bool kFastPathsEnabled;

inline bool FastPathsEnabled() noexcept { return kFastPathsEnabled; }

}  // namespace zv
