// The small fixed buffers of escape counts that a pass keeps in its PassCache: counts of the
// pixels ahead on a row, made together with the pixel that was asked for. Only sample_batch.cpp
// reads or writes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zv {

struct SampleInputs;

// What kept counts depend on besides their row and column and the cache's own view: the sample
// inputs they were made from, one of the view's two. Null: nothing kept.
using BatchKey = const SampleInputs*;

// The plain pass: counts of columns first to first + count - 1 of one row.
struct RowBatch {
    static constexpr std::int32_t kCapacity = 64;
    static constexpr std::int32_t kNothingKept = -1;
    // The OverlayPass value the counts were made under, which picked their sample inputs (see
    // InputsOf): the callback compares the value it reads with it as it is, without finding
    // the inputs first. kNothingKept: nothing kept.
    std::int32_t overlay = kNothingKept;
    std::int32_t row = 0;
    std::int32_t first = 0;  // column of counts[0]
    std::int32_t count = 0;
    // The palette of the key's inputs, read with the counts so that colouring a kept count
    // waits for no look-up of the inputs.
    std::uint32_t palette = 0;
    std::array<std::uint32_t, kCapacity> counts{};
};

// The oversampling pass: the N x N - 1 sub-sample counts of the pixels of one row that the
// pass was expected to oversample (every pixel of the brute-force pass, the edge pixels of the
// edge pass). Column first + p has its counts from counts[start[p]] on, unless start[p] is
// kNotCounted; columns first to first + span - 1 were looked at.
struct SubSampleBatch {
    static constexpr std::int32_t kMostFactor = 16;  // the largest BuildRenderContext gives
    static constexpr std::int32_t kPixels = 64;
    static constexpr std::size_t kCounts = 1024;  // at least one pixel of the largest factor
    static constexpr std::uint16_t kNotCounted = 0xFFFF;
    BatchKey key = nullptr;
    std::int32_t row = 0;
    std::int32_t first = 0;
    std::int32_t span = 0;
    std::array<std::uint16_t, kPixels> start{};
    std::array<std::uint32_t, kCounts> counts{};
};

static_assert(SubSampleBatch::kCounts >=
              SubSampleBatch::kMostFactor * SubSampleBatch::kMostFactor - 1);
static_assert(SubSampleBatch::kCounts < SubSampleBatch::kNotCounted);

}  // namespace zv
