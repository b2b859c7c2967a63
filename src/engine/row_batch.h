// The small fixed buffers of escape counts that the pixel passes keep in their RenderContext:
// counts of the pixels ahead on a row, made together with the pixel that was asked for. Only
// sample_batch.cpp reads or writes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zv {

// What kept counts depend on besides their row and column, as raw bits: the context they were
// made in and its generation (mapping, escape limit, oversampling), the OverlayPass flag, and
// the set choice, equation, centre, Julia and offset parameters, which are re-read at every
// call because the host may change them at any time.
struct BatchKey {
    static constexpr std::size_t kWords = 11;
    std::array<std::uint64_t, kWords> words{};
};

// The plain pass: counts of columns first to first + count - 1 of one row.
struct RowBatch {
    static constexpr std::int32_t kCapacity = 64;
    BatchKey key;
    bool valid = false;
    std::int32_t row = 0;
    std::int32_t first = 0;  // column of counts[0]
    std::int32_t count = 0;
    std::array<std::uint32_t, kCapacity> counts{};
};

// The oversampling pass: the N x N - 1 sub-sample counts of the pixels of one row that the
// pass was expected to oversample (every pixel of the brute-force pass, the edge pixels of the
// edge pass). Column first + p has its counts from counts[start[p]] on, unless start[p] is
// kNotCounted; columns first to first + span - 1 were looked at.
struct SubSampleBatch {
    static constexpr std::int32_t kMostFactor = 16;  // the largest the context's build gives
    static constexpr std::int32_t kPixels = 64;
    static constexpr std::size_t kCounts = 1024;  // at least one pixel of the largest factor
    static constexpr std::uint16_t kNotCounted = 0xFFFF;
    BatchKey key;
    bool valid = false;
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
