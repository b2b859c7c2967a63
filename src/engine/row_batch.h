// The small fixed buffer of escape counts that the plain pass keeps in its RenderContext: the
// counts of the next pixels of a row, iterated together with the pixel that was asked for.
// Only sample_batch.cpp reads or writes it.
#pragma once

#include <array>
#include <cstdint>

namespace zv {

struct RowBatch {
    static constexpr std::int32_t kCapacity = 64;
    // Everything the counts depend on, as raw bits: the context they were made in, the
    // OverlayPass flag, the parameters EvaluatePoint reads, the escape limit and the mapping.
    static constexpr std::size_t kKeyWords = 19;
    std::array<std::uint64_t, kKeyWords> key{};
    bool valid = false;
    std::int32_t row = 0;
    std::int32_t first = 0;  // column of counts[0]
    std::int32_t count = 0;  // columns first to first + count - 1 are held
    std::array<std::uint32_t, kCapacity> counts{};
};

}  // namespace zv
