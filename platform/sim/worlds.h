// The simulated host's images: making, disposing of and counting image records, and the
// host's own pixel addressing. Owns the pixel memory of every image it made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "host/types.h"
#include "host/world.h"

namespace zv::sim {

// Row y of an image starts at data + y * row_bytes; row_bytes may be negative.
template <typename Pixel>
Pixel* PixelOf(const World& world, std::int32_t x, std::int32_t y) {
    auto* row = static_cast<unsigned char*>(world.data) +
                static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(world.row_bytes);
    return reinterpret_cast<Pixel*>(row) + x;
}

inline bool IsDeepWorld(const World& world) { return (world.flags & kWorldFlagDeep) != 0; }
inline std::int32_t PixelBytes(const World& world) { return IsDeepWorld(world) ? 8 : 4; }
inline bool WorldMade(const World& world) { return world.data != nullptr; }

// How new images lay out their rows; tests vary it to prove that nobody assumes a layout.
struct WorldLayout {
    std::int32_t row_padding = 0;  // extra bytes at the end of every row
    bool bottom_up = false;        // rows stored bottom first: a negative stride
};

class Worlds {
public:
    // Largest side the host makes; larger requests fail as out of memory.
    static constexpr std::int32_t kMaxSide = 1 << 15;

    // flags: kNewWorldFlagDeep for 16-bit pixels, 0 for 8-bit; no other bit is allowed.
    // Pixels start all zero; the extent is the whole image. On failure *world is cleared.
    ErrCode New(std::int32_t width, std::int32_t height, std::int32_t flags, World* world);
    // Frees the pixels and clears *world; images this host did not make are refused.
    ErrCode Dispose(World* world);

    // Makes the pages of an image this host made at once, in one call to the system, instead of
    // one page fault each as they are first written: for an image about to be written whole.
    // Advice: where the system cannot, the pages come as they are first written.
    void MakePages(const World& world) const;

    void SetLayout(const WorldLayout& layout) { layout_ = layout; }
    std::size_t Live() const { return live_.size(); }
    std::int64_t Made() const { return made_; }

private:
    // Pixel memory comes zero from calloc, so making an image costs no clearing pass of its own.
    struct FreePixels {
        void operator()(unsigned char* p) const { std::free(p); }
    };

    WorldLayout layout_;
    std::map<const void*, std::unique_ptr<unsigned char, FreePixels>> live_;  // by World::data
    std::int64_t made_ = 0;
};

}  // namespace zv::sim
