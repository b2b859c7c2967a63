// The simulated host's per-pixel iteration behind IteratePixels8 and IteratePixels16: one
// callback per pixel of the area, row by row, on the pixels of the images in place.
// Keeps a log of its calls for tests and hands progress to whoever listens.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/records.h"

namespace zv::sim {

// One call of the iteration, as the module made it.
struct IterationCall {
    bool deep;
    void* func;  // the callback's address
    void* refcon;
    const World* src;
    const World* dst;
    Rect area;
    std::int32_t progress_base;
    std::int32_t progress_total;
};

// Rows done so far (the call's base plus the rows it finished) out of the call's total.
using ProgressSink = std::function<void(std::int32_t done, std::int32_t total)>;

class PixelIteration {
public:
    // area null: the whole destination. The area is clipped to both images. Returns the first
    // non-zero result of the callback, after storing the pixel it left; 0 when all succeeded.
    ErrCode Run8(std::int32_t base, std::int32_t total, World* src, const Rect* area, void* refcon,
                 PixelFunc8 func, World* dst);
    ErrCode Run16(std::int32_t base, std::int32_t total, World* src, const Rect* area, void* refcon,
                  PixelFunc16 func, World* dst);

    void SetProgressSink(ProgressSink sink) { sink_ = std::move(sink); }
    const std::vector<IterationCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

private:
    template <typename Pixel, typename Func>
    ErrCode Run(bool deep, std::int32_t base, std::int32_t total, World* src, const Rect* area,
                void* refcon, Func func, World* dst);

    ProgressSink sink_;
    std::vector<IterationCall> calls_;
};

}  // namespace zv::sim
