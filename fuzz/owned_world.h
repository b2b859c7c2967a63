// An image record whose pixels the caller owns, laid out as a host may lay it out: top-down,
// bottom-up with a negative stride, padded rows, or every row on the same memory. Used by the
// fuzz session and the hostile-input tests to hand the module images the host did not make.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/world.h"

namespace zv::fuzz {

// How the rows of an image lie in memory.
enum class Layout : std::uint8_t {
    TopDown,   // row_bytes = width * pixel size
    BottomUp,  // negative stride, data at the last row in memory
    Padded,    // rows longer than the pixels
    SameRow,   // stride 0: every row is the same memory
    Count
};

enum class Alpha : std::uint8_t { Full, Zero, Checker, Count };

// An image whose pixels this object owns; the record points into them.
class OwnedWorld {
public:
    void Make(std::int32_t width, std::int32_t height, bool deep, Layout layout, Alpha alpha) {
        const std::int64_t px = deep ? 8 : 4;
        const std::int64_t w = width > 0 ? width : 0;
        const std::int64_t h = height > 0 ? height : 0;
        const std::int64_t row = w * px + (layout == Layout::Padded ? 12 : 0);
        const std::int64_t rows = layout == Layout::SameRow ? 1 : h;
        bytes_.assign(static_cast<std::size_t>(row * rows + px), 0);
        world_ = World{};
        world_.flags = deep ? kWorldFlagDeep : 0;
        world_.width = width;
        world_.height = height;
        world_.extent = Rect{0, 0, width, height};
        world_.data = bytes_.data();
        world_.row_bytes = static_cast<std::int32_t>(row);
        if (layout == Layout::SameRow) world_.row_bytes = 0;
        if (layout == Layout::BottomUp && h > 0) {
            world_.data = bytes_.data() + (h - 1) * row;
            world_.row_bytes = static_cast<std::int32_t>(-row);
        }
        const std::uint16_t full = deep ? 32768 : 255;
        for (std::int64_t y = 0; y < rows; ++y) {
            for (std::int64_t x = 0; x < w; ++x) {
                const bool on = alpha == Alpha::Full || (alpha == Alpha::Checker && (x + y) % 2);
                unsigned char* p = bytes_.data() + y * row + x * px;
                if (deep) {
                    const std::uint16_t a = on ? full : 0;
                    std::memcpy(p, &a, sizeof a);
                } else {
                    *p = on ? static_cast<unsigned char>(full) : 0;
                }
            }
        }
    }
    World& world() { return world_; }

    // Pixel (x, y) through the record's own stride.
    template <typename Pixel>
    Pixel At(std::int32_t x, std::int32_t y) const {
        Pixel p;
        const auto* row = static_cast<const unsigned char*>(world_.data) +
                          static_cast<std::int64_t>(y) * world_.row_bytes;
        std::memcpy(&p, row + static_cast<std::int64_t>(x) * sizeof(Pixel), sizeof p);
        return p;
    }

private:
    std::vector<unsigned char> bytes_;
    World world_{};
};

}  // namespace zv::fuzz
