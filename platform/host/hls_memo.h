// The host's HLS conversions remembered by their triple: a frame converts millions of triples
// but only a few hundred distinct ones (one per escape count), so each is computed once and
// looked up after. Gives exactly what HlsToPixel8 and HlsToPixel16 give; no alpha is touched.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/hls_convert.h"

namespace zv::sim {

class HlsMemo {
public:
    HlsMemo();

    void ToPixel8(const HlsColor& hls, Pixel8* pixel) { Look(table8_, hls, pixel); }
    void ToPixel16(const HlsColor& hls, Pixel16* pixel) { Look(table16_, hls, pixel); }

private:
    static constexpr int kSlotBits = 11;

    // Every slot always holds a true pair: the slots start as the conversion of {0, 0, 0}.
    template <typename Pixel>
    struct Entry {
        HlsColor key;
        decltype(Pixel::red) red, green, blue;
    };
    template <typename Pixel>
    using Table = std::array<Entry<Pixel>, std::size_t{1} << kSlotBits>;

    static std::size_t Slot(const HlsColor& c) {
        const std::uint32_t h = static_cast<std::uint32_t>(c.hue) * 0x9E3779B1u ^
                                static_cast<std::uint32_t>(c.lightness) * 0x85EBCA77u ^
                                static_cast<std::uint32_t>(c.saturation) * 0xC2B2AE3Du;
        return h >> (32 - kSlotBits);
    }

    template <typename Pixel>
    static void Convert(const HlsColor& hls, Pixel* pixel) {
        if constexpr (sizeof(Pixel) == sizeof(Pixel8)) {
            HlsToPixel8(hls, pixel);
        } else {
            HlsToPixel16(hls, pixel);
        }
    }

    template <typename Pixel>
    static void Look(Table<Pixel>& table, const HlsColor& hls, Pixel* pixel) {
        Entry<Pixel>& e = table[Slot(hls)];
        if (e.key.hue != hls.hue || e.key.lightness != hls.lightness ||
            e.key.saturation != hls.saturation) {
            Pixel p{};
            Convert(hls, &p);
            e = {hls, p.red, p.green, p.blue};
        }
        pixel->red = e.red;
        pixel->green = e.green;
        pixel->blue = e.blue;
    }

    template <typename Pixel>
    static void Start(Table<Pixel>& table) {
        Pixel p{};
        Convert(HlsColor{0, 0, 0}, &p);
        table.fill({{0, 0, 0}, p.red, p.green, p.blue});
    }

    Table<Pixel8> table8_;
    Table<Pixel16> table16_;
};

inline HlsMemo::HlsMemo() {
    Start(table8_);
    Start(table16_);
}

}  // namespace zv::sim
