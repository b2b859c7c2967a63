// Per-pixel iteration of the simulated host.
#include "sim/pixel_iteration.h"

#include <algorithm>

#include "sim/host_errors.h"
#include "sim/worlds.h"

namespace zv::sim {

template <typename Pixel, typename Func>
ErrCode PixelIteration::Run(bool deep, std::int32_t base, std::int32_t total, World* src,
                            const Rect* area, void* refcon, Func func, World* dst) {
    if (func == nullptr || src == nullptr || dst == nullptr || !WorldMade(*src) ||
        !WorldMade(*dst) || IsDeepWorld(*src) != deep || IsDeepWorld(*dst) != deep) {
        return kHostErrBadArgument;
    }
    const Rect whole{0, 0, dst->width, dst->height};
    const Rect asked = area != nullptr ? *area : whole;
    calls_.push_back(
        IterationCall{deep, reinterpret_cast<void*>(func), refcon, src, dst, asked, base, total});

    // Clipped to both images, so that no callback sees a pixel outside either.
    const Rect r{std::max(asked.left, 0), std::max(asked.top, 0),
                 std::min({asked.right, src->width, dst->width}),
                 std::min({asked.bottom, src->height, dst->height})};
    // Rows are addressed once each, from the records as they were when the iteration began.
    // The callback works on the images in place: it reads the source pixel where it lies (the
    // host's contract lets it only read it) and writes the destination pixel where it is
    // stored. When source and destination are one image, it gets a copy of the pixel as it was
    // before the call, as a source of its own would hold it.
    const World source = *src;
    const World target = *dst;
    const bool one_image = source.data == target.data;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        Pixel* from = PixelOf<Pixel>(source, 0, y);
        Pixel* to = PixelOf<Pixel>(target, 0, y);
        if (one_image) {
            for (std::int32_t x = r.left; x < r.right; ++x) {
                Pixel in = to[x];
                if (const ErrCode e = func(refcon, x, y, &in, &to[x]); e != 0) return e;
            }
        } else {
            for (std::int32_t x = r.left; x < r.right; ++x) {
                if (const ErrCode e = func(refcon, x, y, &from[x], &to[x]); e != 0) return e;
            }
        }
        if (sink_) sink_(base + (y - r.top + 1), total);
    }
    return 0;
}

ErrCode PixelIteration::Run8(std::int32_t base, std::int32_t total, World* src, const Rect* area,
                             void* refcon, PixelFunc8 func, World* dst) {
    return Run<Pixel8>(false, base, total, src, area, refcon, func, dst);
}

ErrCode PixelIteration::Run16(std::int32_t base, std::int32_t total, World* src, const Rect* area,
                              void* refcon, PixelFunc16 func, World* dst) {
    return Run<Pixel16>(true, base, total, src, area, refcon, func, dst);
}

}  // namespace zv::sim
