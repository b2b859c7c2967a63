// The render command: one to four passes of the host's pixel iteration, the temporary
// reference and overlay images, the overlay outline and the cross-hair. It owns OverlayPass
// and Color16Suite for the length of a render and leaves nothing of a render behind.
#include "render/render_frame.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "engine/module_state.h"
#include "engine/render_context.h"
#include "host/host_calls.h"
#include "params/param_index.h"
#include "params/strings.h"
#include "render/depth.h"
#include "render/guards.h"
#include "render/pixel_passes.h"
#include "render/suite_helpers.h"

namespace zv {
namespace {

enum class SecondPass : std::uint8_t { None, Edge, Oversample };

struct PassPlan {
    bool reference;  // the main pass writes a reference image that the edge pass compares
    SecondPass second;
};

// By [high quality][Edge Detect][Edge Highlight]. Edge Highlight turns oversampling off at
// every quality; at low quality the method does not matter.
constexpr PassPlan kPassTable[2][2][2] = {
    {
        {{false, SecondPass::None}, {true, SecondPass::Edge}},
        {{false, SecondPass::None}, {true, SecondPass::Edge}},
    },
    {
        {{false, SecondPass::Oversample}, {true, SecondPass::Edge}},
        {{true, SecondPass::Edge}, {true, SecondPass::Edge}},
    },
};

// The cross-hair, relative to the centre, drawn in this order: the white cross lies one pixel
// up and left of the black one and covers two of its pixels.
struct CrossBar {
    std::int32_t left, top, right, bottom;
    bool white;
};
constexpr CrossBar kCrossHair[] = {
    {0, -5, 1, 6, false},
    {-5, 0, 6, 1, false},
    {-1, -6, 0, 5, true},
    {-6, -1, 5, 0, true},
};
constexpr FloatColor kBlack{1.0f, 0.0f, 0.0f, 0.0f};
constexpr FloatColor kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Progress counts are 16-bit rows, as the host's iteration takes them.
struct Progress {
    std::int16_t base = 0;
    std::int16_t total = 0;
};

template <typename D>
typename D::Func EdgeFor();
template <>
PixelFunc8 EdgeFor<Depth8>() {
    return EdgePixel8;
}
template <>
PixelFunc16 EdgeFor<Depth16>() {
    return EdgePixel16;
}

bool IsEmpty(const World& w) { return w.data == nullptr || w.width <= 0 || w.height <= 0; }

// Rows must hold their pixels, or the passes would step from one row into the next, and
// 16-bit channels must sit on even addresses to be read as 16-bit numbers.
bool RowsHoldPixels(const World& w) {
    const std::int64_t pixel_bytes = IsDeep(w) ? sizeof(Pixel16) : sizeof(Pixel8);
    const std::int64_t align = alignof(std::uint16_t);
    const bool aligned = !IsDeep(w) || (w.row_bytes % align == 0 &&
                                        reinterpret_cast<std::uintptr_t>(w.data) % align == 0);
    return aligned && std::llabs(static_cast<long long>(w.row_bytes)) >= pixel_bytes * w.width;
}

Rect Intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

Rect Bounds(const World& w) { return Rect{0, 0, w.width, w.height}; }

class Renderer {
public:
    Renderer(InData* in, OutData* out, ParamDef** params, World* output, const Rect& area,
             FirstError& err)
        : in_(in), out_(out), params_(params), output_(output), area_(area), err_(err) {}

    template <typename D>
    void Run();

private:
    // One pass, with a cache of its own for the view; `reference` is the image the edge
    // callbacks compare against.
    template <typename D>
    void Iterate(World* src, const RenderContext& view, typename D::Func func, World* dst,
                 const World* reference = nullptr) {
        PixelPass pass(view, reference);
        err_.Note(host::IteratePixels(*in_, progress_.base, progress_.total, src, &area_, &pass,
                                      func, dst));
    }
    void Advance() { progress_.base = static_cast<std::int16_t>(progress_.base + rows_); }
    void FillCrossHair();

    InData* in_;
    OutData* out_;
    ParamDef** params_;
    World* output_;
    Rect area_;
    FirstError& err_;
    std::int16_t rows_ = 0;
    Progress progress_;
};

template <typename D>
void Renderer::Run() {
    // Declared so that the clean-up runs reference image, overlay image, overlay orbit buffer
    // (the overlay view's), main orbit buffer.
    std::optional<RenderContext> main_view;
    std::optional<RenderContext> overlay_view;
    TempWorld overlay_world(*in_, err_);
    TempWorld reference(*in_, err_);

    err_.Note(BuildRenderContext(in_, params_, nullptr, false, &main_view));
    if (!err_.Ok()) return;
    const RenderContext& main_ctx = *main_view;

    const bool high = in_->quality == kQualityHigh;
    const bool edge_detect = ReadParam(main_ctx, PARAM_OVERSAMPLE_METHOD) == 1.0;
    const bool highlight = ReadParam(main_ctx, PARAM_EDGE_HIGHLIGHT) != 0.0;
    const bool overlay = ReadParam(main_ctx, PARAM_OVERLAY) != 0.0;
    const PassPlan& plan = kPassTable[high][edge_detect][highlight];

    if (plan.reference) reference.Make(output_->width, output_->height, D::kDeep);

    rows_ = static_cast<std::int16_t>(area_.bottom - area_.top);
    const std::int32_t passes = 1 + (plan.second != SecondPass::None ? 1 : 0) + (overlay ? 2 : 0);
    progress_.total = static_cast<std::int16_t>(rows_ * passes);

    if (overlay && err_.Ok()) {
        err_.Note(BuildRenderContext(in_, params_, nullptr, true, &overlay_view));
        if (err_.Ok()) overlay_world.Make(output_->width, output_->height, D::kDeep);
        {
            OverlayPassScope pass;
            // A host may answer 0 and still give no pixels: that image was not made either.
            if (err_.Ok() && overlay_world.Made()) {
                Iterate<D>(main_ctx.layer_world, *overlay_view, PlainPixel, overlay_world.Get());
            }
        }
        progress_.base = rows_;
    }

    if (!err_.Ok()) return;
    Iterate<D>(main_ctx.layer_world, main_ctx, PlainPixel,
               reference.Made() ? reference.Get() : output_);
    Advance();
    if (!err_.Ok()) return;

    // The second pass follows the images that were made: without a reference image there is
    // nothing to compare, and high quality oversamples every pixel in place instead.
    const SecondPass second = reference.Made() ? SecondPass::Edge
                              : high           ? SecondPass::Oversample
                                               : SecondPass::None;
    switch (second) {
        case SecondPass::Edge:
            Iterate<D>(reference.Get(), main_ctx, EdgeFor<D>(), output_, reference.Get());
            Advance();
            break;
        case SecondPass::Oversample:
            Iterate<D>(output_, main_ctx, OversamplePixel, output_);
            Advance();
            break;
        case SecondPass::None:
            break;
    }
    if (!err_.Ok() || !overlay_world.Made()) return;

    {
        OverlayPassScope pass;
        Iterate<D>(overlay_world.Get(), main_ctx, EdgeFor<D>(), output_, overlay_world.Get());
    }
    FillCrossHair();
}

void Renderer::FillCrossHair() {
    const auto cx = static_cast<std::int16_t>(output_->width / 2);
    const auto cy = static_cast<std::int16_t>(output_->height / 2);
    for (const CrossBar& bar : kCrossHair) {
        if (!err_.Ok()) return;
        HeldSuite fill(in_, out_, err_, kFillMatteSuiteName, kFillMatteSuiteVersion, nullptr,
                       nullptr);
        if (!fill.Acquired()) return;
        const Rect rect{cx + bar.left, cy + bar.top, cx + bar.right, cy + bar.bottom};
        err_.Note(host::FillRect(*in_, *fill.Get<FillMatteSuite2>(), bar.white ? kWhite : kBlack,
                                 rect, output_));
    }
}

// 16-bit colours are converted through the Color16 suite, held for the whole render: got
// before anything else, given back after everything else.
Err RenderDeep(Renderer& renderer, InData* in, OutData* out, FirstError& err) {
    {
        HeldSuite color(
            in, out, err, kColor16SuiteName, kColor16SuiteVersion,
            [](const InData& i) { return LookupString(i, STR_LOAD_APP_SUITE); },
            [](const InData& i) { return LookupString(i, STR_RELEASE_APP_SUITE); });
        if (!color.Acquired()) return err.Code();
        Color16Suite = color.Get<Color16Suite1>();
        renderer.Run<Depth16>();
    }
    Color16Suite = nullptr;
    return err.Code();
}

}  // namespace

Err RenderFrame(InData* in, OutData* out, ParamDef** params, World* output) noexcept {
    if (in == nullptr || out == nullptr || !HasEveryParam(params) || output == nullptr) {
        return Err::BadRenderInput;
    }
    const World& layer = params[PARAM_INPUT]->u.layer;
    if (IsEmpty(*output) || IsEmpty(layer)) return Err::None;
    if (IsDeep(layer) != IsDeep(*output) || !RowsHoldPixels(layer) || !RowsHoldPixels(*output)) {
        return Err::BadRenderInput;
    }

    // Every pass reads the layer and writes the output at the same positions, and the
    // temporary images are the output's size: the area stays inside all of them. An empty
    // area is still rendered, suite, images and cross-hair included; the passes just visit
    // nothing. One that clipping turned inside out is collapsed so the host sees it empty.
    Rect area = Intersect(Intersect(output->extent, Bounds(*output)), Bounds(layer));
    area.left = std::min(area.left, area.right);
    area.top = std::min(area.top, area.bottom);

    FirstError err;
    Renderer renderer(in, out, params, output, area, err);
    if (IsDeep(*output)) return RenderDeep(renderer, in, out, err);
    renderer.Run<Depth8>();
    return err.Code();
}

}  // namespace zv
