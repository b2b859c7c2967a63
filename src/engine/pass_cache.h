// What one pixel pass remembers to go faster: the counts it made ahead of its calls and the
// palette colours it worked out by count. Owned by the render driver, one per pass, and made for
// one view; nothing in it is read by anything but the pass's own callbacks.
#pragma once

#include "engine/palette_memo.h"
#include "engine/render_context.h"
#include "engine/row_batch.h"

namespace zv {

struct PassCache {
    explicit PassCache(const RenderContext& v) : view(v) {}
    PassCache(const PassCache&) = delete;
    PassCache& operator=(const PassCache&) = delete;

    const RenderContext& view;
    RowBatch row_batch;
    SubSampleBatch sub_samples;
    PaletteMemo palette_memo;
};

}  // namespace zv
