// The colours of Lightness Gradient and Hue Wheel by escape count. Once a context is fixed, the
// hue and lightness of these palettes depend on the count alone, through the host's fmod and two
// divisions; a frame asks for millions of counts but only a few hundred distinct ones. Each is
// worked out once, with the same host calls in the same order, and looked up after. The entries
// hold only while the context keeps the palette, hue, Cycle Steps, Cycle Offset (bit for bit)
// and the host's fmod they were made with.
#pragma once

#include <array>
#include <cstdint>

#include "host/types.h"

namespace zv {

struct PaletteMemo {
    static constexpr std::uint32_t kSlots = 1024;  // a power of 2: the slot is count mod kSlots

    struct Entry {
        std::uint32_t count;
        Fixed hue;
        Fixed lightness;
    };

    // What the entries were made from.
    struct Stamp {
        std::uint32_t palette = 0;
        std::uint64_t hue = 0;
        std::uint64_t cycle_steps = 0;
        std::uint64_t cycle_offset = 0;
        double (*fmod)(double, double) = nullptr;
        bool operator==(const Stamp&) const = default;
    };

    bool made = false;
    Stamp stamp;
    std::array<Entry, kSlots> entries;

    // Forgets every entry: slot i holds the count i + 1, which never maps to slot i.
    void Start(const Stamp& s) {
        for (std::uint32_t i = 0; i < kSlots; ++i) entries[i] = {i + 1, 0, 0};
        stamp = s;
        made = true;
    }
};

}  // namespace zv
