// The host's HLS conversions remembered by their triple: a frame converts millions of triples
// but only a few hundred distinct ones (one per escape count), so each is computed once and
// looked up after. Neighbouring pixels mostly share their count, so the triple converted last
// is tried first: nearly every call then costs one compare, with no hash and no table read.
// Gives exactly what HlsToPixel8 and HlsToPixel16 give; no alpha is touched.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "sim/hls_convert.h"

namespace zv::sim {

class HlsMemo {
public:
    HlsMemo();

    void ToPixel8(const HlsColor& hls, Pixel8* pixel) {
        if (!LastToPixel8(hls, pixel)) Probe(table8_, last8_, hls, pixel);
    }
    void ToPixel16(const HlsColor& hls, Pixel16* pixel) {
        if (!LastToPixel16(hls, pixel)) Probe(table16_, last16_, hls, pixel);
    }
    // The same when the triple is the one converted last, which is nearly every call; false,
    // with the pixel untouched, when it is not. For a caller that makes the rest of the
    // look-up out of line itself.
    bool LastToPixel8(const HlsColor& hls, Pixel8* pixel) { return Last(last8_, hls, pixel); }
    bool LastToPixel16(const HlsColor& hls, Pixel16* pixel) { return Last(last16_, hls, pixel); }

private:
    static constexpr int kSlotBits = 11;

    template <typename Pixel>
    using Word = std::conditional_t<sizeof(Pixel) == 4, std::uint32_t, std::uint64_t>;

    // Every slot always holds a true pair: the slots start as the conversion of {0, 0, 0}. The
    // colour is kept as the pixel's bits with alpha 0, to be stored with one write of the
    // whole pixel: the module's host reads the pixel whole right after, and a whole read of a
    // pixel written channel by channel waits until those narrow writes reach the cache.
    template <typename Pixel>
    struct Entry {
        HlsColor key;
        Word<Pixel> colour;
    };
    template <typename Pixel>
    using Table = std::array<Entry<Pixel>, std::size_t{1} << kSlotBits>;

    static std::size_t Slot(const HlsColor& c) {
        const std::uint32_t h = static_cast<std::uint32_t>(c.hue) * 0x9E3779B1u ^
                                static_cast<std::uint32_t>(c.lightness) * 0x85EBCA77u ^
                                static_cast<std::uint32_t>(c.saturation) * 0xC2B2AE3Du;
        return h >> (32 - kSlotBits);
    }

    // One branch for the three fields, read as the hue and then lightness and saturation
    // together: the module hands over the triple it keeps per count, written long before the
    // call, or one it has just written as a hue and a pair, so neither read waits for a write
    // still on its way to the cache (as a read across two of them would).
    static bool Same(const HlsColor& a, const HlsColor& b) {
        static_assert(offsetof(HlsColor, saturation) == offsetof(HlsColor, lightness) + 4);
        std::uint64_t a_pair = 0;
        std::uint64_t b_pair = 0;
        std::memcpy(&a_pair, &a.lightness, sizeof a_pair);
        std::memcpy(&b_pair, &b.lightness, sizeof b_pair);
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a.hue ^ b.hue)) |
                (a_pair ^ b_pair)) == 0;
    }

    template <typename Pixel>
    static Entry<Pixel> Made(const HlsColor& hls) {
        if constexpr (sizeof(Pixel) == sizeof(Pixel8)) {
            return {hls, std::bit_cast<Word<Pixel>>(HlsPixel8(hls))};
        } else {
            return {hls, std::bit_cast<Word<Pixel>>(HlsPixel16(hls))};
        }
    }

    template <typename Pixel>
    static void Put(Word<Pixel> colour, Pixel* pixel) {
        constexpr Word<Pixel> kAlpha =
            std::bit_cast<Word<Pixel>>(Pixel{static_cast<decltype(Pixel::alpha)>(~0u), 0, 0, 0});
        *pixel = std::bit_cast<Pixel>((std::bit_cast<Word<Pixel>>(*pixel) & kAlpha) | colour);
    }

    // Out of line, the store included, so that the look-up of the last triple saves no
    // registers for it and its caller may end in a jump. The conversion comes first: by its
    // end the triple has reached the cache and may be copied whole. The last entry is written
    // from the values, not read back from the slot just filled, for the same reason.
    template <typename Pixel>
    [[gnu::noinline]] static void Probe(Table<Pixel>& table, Entry<Pixel>& last,
                                        const HlsColor& hls, Pixel* pixel) {
        Entry<Pixel>& slot = table[Slot(hls)];
        if (Same(slot.key, hls)) {
            last = slot;
        } else {
            const Entry<Pixel> made = Made<Pixel>(hls);
            slot = made;
            last = made;
        }
        Put(last.colour, pixel);
    }

    template <typename Pixel>
    static bool Last(const Entry<Pixel>& last, const HlsColor& hls, Pixel* pixel) {
        if (!Same(last.key, hls)) return false;
        Put(last.colour, pixel);
        return true;
    }

    template <typename Pixel>
    static void Start(Table<Pixel>& table, Entry<Pixel>& last) {
        last = Made<Pixel>(HlsColor{0, 0, 0});
        table.fill(last);
    }

    Table<Pixel8> table8_;
    Table<Pixel16> table16_;
    Entry<Pixel8> last8_;
    Entry<Pixel16> last16_;
};

inline HlsMemo::HlsMemo() {
    Start(table8_, last8_);
    Start(table16_, last16_);
}

}  // namespace zv::sim
