// Rectangle fills of the simulated host.
#include "sim/fill_matte.h"

#include <algorithm>
#include <cstdint>

#include "sim/host_errors.h"
#include "sim/worlds.h"

namespace zv::sim {
namespace {

// Paints one solid colour over the part of a rectangle that lies inside an image. FillRectInWorld
// checks the world, clips the rectangle and picks the pixel depth; Fill converts the colour once
// through Channel and writes it row by row.
std::uint32_t Channel(float c, std::uint32_t full) {
    const float held = c >= 0.0f ? std::min(c, 1.0f) : 0.0f;  // also NaN becomes 0
    return static_cast<std::uint32_t>(static_cast<double>(held) * full + 0.5);
}

template <typename Pixel>
void Fill(const FloatColor& color, const Rect& r, const World& world, std::uint32_t full) {
    using C = decltype(Pixel::alpha);
    // Rounded per depth: 0.5 gives 128 of 255, but 16384 of 32768.
    const Pixel value{
        static_cast<C>(Channel(color.alpha, full)), static_cast<C>(Channel(color.red, full)),
        static_cast<C>(Channel(color.green, full)), static_cast<C>(Channel(color.blue, full))};
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        Pixel* row = PixelOf<Pixel>(world, 0, y);
        std::fill(row + r.left, row + r.right, value);
    }
}

}  // namespace

ErrCode FillRectInWorld(const FloatColor& color, const Rect& rect, World* world) {
    if (world == nullptr || !WorldMade(*world)) return kHostErrBadArgument;
    // Right and bottom are exclusive: on a world 8 wide, -5 to 10 becomes 0 to 8.
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, world->width),
                 std::min(rect.bottom, world->height)};
    // Nothing left to paint counts as success, and Fill relies on never seeing a reversed range.
    if (r.left >= r.right || r.top >= r.bottom) return 0;
    if (IsDeepWorld(*world)) {
        Fill<Pixel16>(color, r, *world, 32768);
    } else {
        Fill<Pixel8>(color, r, *world, 255);
    }
    return 0;
}

}  // namespace zv::sim
