// The colours of Lightness Gradient and Hue Wheel by escape count. For one view the hue and
// lightness of these palettes depend on the count alone, through the host's fmod and two
// divisions; a frame asks for millions of counts but only a few hundred distinct ones. Each is
// worked out once, with the same host calls in the same order, and looked up after. A memo
// belongs to one pass of one view (see engine/pass_cache.h), so it never outlives what its
// entries were made from.
#pragma once

#include <array>
#include <cstdint>

#include "host/types.h"

namespace zv {

struct PaletteMemo {
    static constexpr std::uint32_t kSlots = 1024;  // a power of 2: the slot is count mod kSlots

    // The colour as the host's conversion takes it, so that a pass hands the host a pointer
    // to the entry's colour rather than a copy made for each sample.
    struct Entry {
        std::uint32_t count;
        HlsColor colour;
    };

    // Slot i starts with the count i + 1, which never maps to slot i: nothing is remembered yet.
    PaletteMemo() {
        for (std::uint32_t i = 0; i < kSlots; ++i) entries[i] = {i + 1, {0, 0, 0}};
    }

    std::array<Entry, kSlots> entries;
};

}  // namespace zv
