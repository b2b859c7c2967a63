// Per-pixel iteration of the simulated host.
#include "host/pixel_iteration.h"

#include <algorithm>

#include "host/host_errors.h"
#include "host/worlds.h"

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
    // Rows are addressed once each, from the records as they were when the iteration began: the
    // callback gets copies of the pixels and no business with the image records.
    const World source = *src;
    const World target = *dst;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        const Pixel* from = PixelOf<Pixel>(source, 0, y);
        Pixel* to = PixelOf<Pixel>(target, 0, y);
        for (std::int32_t x = r.left; x < r.right; ++x) {
            Pixel in = from[x];
            Pixel out = to[x];
            const ErrCode e = func(refcon, x, y, &in, &out);
            to[x] = out;
            if (e != 0) return e;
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
