// The per-pixel callbacks, written once per behaviour and instantiated per depth. Each reads
// OverlayPass once, through the view's CurrentInputs, and writes only the destination pixel it
// is given and its pass's cache.
#include "render/pixel_passes.h"

#include <bit>
#include <cstdint>
#include <type_traits>

#include "engine/evaluate.h"
#include "engine/module_state.h"
#include "engine/palette_rules.h"
#include "engine/render_context.h"
#include "engine/sample_batch.h"
#include "render/depth.h"

namespace zv {
namespace {

PixelPass& PassOf(void* refcon) { return *static_cast<PixelPass*>(refcon); }

template <typename D>
ErrCode Plain(void* refcon, std::int32_t x, std::int32_t y, const typename D::Pixel* in,
              typename D::Pixel* out) {
    return ToHost(EvaluatePixelAs<D>(PassOf(refcon).cache, x, y, in, out));
}

// A pixel's bytes are its four channels and nothing else, so pixels compare as one word.
template <typename Pixel>
auto Bits(const Pixel& p) {
    using Word = std::conditional_t<sizeof(Pixel) == 4, std::uint32_t, std::uint64_t>;
    static_assert(sizeof(Pixel) == sizeof(Word) && sizeof(Pixel) == 4 * sizeof(p.alpha));
    return std::bit_cast<Word>(p);
}

// The border counts as edge, so the 3 x 3 block is only read inside the image. Positions on
// or outside the border are all edges: a caller's area that strays off the image reads nothing.
// Each row of the block is compared whole, without a branch per pixel.
template <typename Pixel>
bool IsEdge(const World& ref, std::int32_t x, std::int32_t y, const Pixel& centre) {
    if (x <= 0 || x >= ref.width - 1 || y <= 0 || y >= ref.height - 1) return true;
    const auto c = Bits(centre);
    for (std::int32_t row = y - 1; row <= y + 1; ++row) {
        const Pixel* p = PixelAt<const Pixel>(ref, x - 1, row);
        if (((Bits(p[0]) ^ c) | (Bits(p[1]) ^ c) | (Bits(p[2]) ^ c)) != 0) return true;
    }
    return false;
}

bool Inside(const World& w, std::int32_t x, std::int32_t y) {
    return x >= 0 && y >= 0 && x < w.width && y < w.height;
}

// Whether a later call of this pass will oversample (x, y): an opaque layer pixel, and in the
// edge pass (a reference image is set) an edge that is not highlighted. The edge pass's source
// is the reference image, so its pixel is the centre the call will compare.
template <typename D>
bool WillOversample(const void* refcon, std::int32_t x, std::int32_t y) {
    using Pixel = typename D::Pixel;
    const PixelPass& pass = *static_cast<const PixelPass*>(refcon);
    const RenderContext& ctx = pass.cache.view;
    if (!Inside(*ctx.layer_world, x, y) ||
        PixelAt<const Pixel>(*ctx.layer_world, x, y)->alpha == 0) {
        return false;
    }
    const World* ref = pass.reference_world;
    if (ref == nullptr) return true;
    if (CurrentInputs(ctx).companion || !Inside(*ref, x, y)) return false;
    return IsEdge(*ref, x, y, *PixelAt<const Pixel>(*ref, x, y)) && !ctx.edge_highlight;
}

// The oversampling of one pixel under the inputs its callback read.
template <typename D>
ErrCode OversampleWith(PixelPass& pass, const SampleInputs& inputs, std::int32_t x, std::int32_t y,
                       const typename D::Pixel* in, typename D::Pixel* out) {
    using Pixel = typename D::Pixel;
    using Channel = decltype(Pixel::alpha);
    const RenderContext& ctx = pass.cache.view;
    const Channel alpha = PixelAt<Pixel>(*ctx.layer_world, x, y)->alpha;
    if (alpha == 0) {
        out->alpha = 0;
        return 0;
    }
    const Pixel first = *in;  // the host may hand the same pixel as source and destination
    Pixel start = first;      // what each evaluation starts from
    start.alpha = alpha;
    double sum_a = first.alpha, sum_r = first.red, sum_g = first.green, sum_b = first.blue;
    Err e = Err::None;
    // Each sub-sample is coloured and summed in grid order, whether its count was made ahead
    // or is made by EvaluatePoint now.
    const auto sample = [&](auto evaluate) {
        e = evaluate();
        if (e != Err::None) return false;
        sum_a += out->alpha;
        sum_r += out->red;
        sum_g += out->green;
        sum_b += out->blue;
        return true;
    };
    if (const std::uint32_t* counts =
            SubSampleCounts(pass.cache, inputs, x, y, &WillOversample<D>, &pass)) {
        const std::int32_t n = ctx.oversample_factor;
        for (std::int32_t k = 0; k < n * n - 1; ++k) {
            // What EvaluatePoint's palette starts from: the copied source pixel with the
            // layer's alpha, which is not 0 here, and red, green and blue cleared.
            if (!sample([&] {
                    *out = Pixel{alpha, 0, 0, 0};
                    return palette_rules::ApplyTo(
                        ctx, {&pass.cache.palette_memo, nullptr, inputs.palette}, counts[k], out);
                })) {
                break;
            }
        }
    } else {
        ForEachSubSample(ctx, x, y, [&](PlanePoint p) {
            return sample([&] {
                *out = start;
                return EvaluatePointFor(ctx, inputs, p.re, p.im, out, ctx.orbit, D::kDeep);
            });
        });
    }
    if (e != Err::None) return ToHost(e);
    // Every sample is at most the channel's maximum, so the truncated mean fits the channel.
    const auto mean = [&ctx](double sum) {
        return static_cast<Channel>(static_cast<std::uint32_t>(sum / ctx.oversample_factor_sq));
    };
    out->alpha = mean(sum_a);
    out->red = mean(sum_r);
    out->green = mean(sum_g);
    out->blue = mean(sum_b);
    return 0;
}

template <typename D>
ErrCode Oversample(void* refcon, std::int32_t x, std::int32_t y, const typename D::Pixel* in,
                   typename D::Pixel* out) {
    PixelPass& pass = PassOf(refcon);
    return OversampleWith<D>(pass, CurrentInputs(pass.cache.view), x, y, in, out);
}

template <typename D>
void Outline(typename D::Pixel& p) {
    using Channel = decltype(p.alpha);
    if (p.alpha == 0) p.alpha = static_cast<Channel>(D::kOutlineAlpha);
    p.red = static_cast<Channel>(D::Flip(p.red));
    p.green = static_cast<Channel>(D::Flip(p.green));
    p.blue = static_cast<Channel>(D::kFull);
}

template <typename D>
void Highlight(const typename D::Pixel& in, typename D::Pixel& out) {
    using Channel = decltype(out.alpha);
    out = in;
    out.red = static_cast<Channel>(D::Flip(in.red));
    out.green = static_cast<Channel>(D::Flip(in.green));
    out.blue = static_cast<Channel>(D::Flip(in.blue));
}

template <typename D>
ErrCode Edge(void* refcon, std::int32_t x, std::int32_t y, typename D::Pixel* in,
             typename D::Pixel* out) {
    PixelPass& pass = PassOf(refcon);
    const SampleInputs& inputs = CurrentInputs(pass.cache.view);
    const bool edge = IsEdge(*pass.reference_world, x, y, *in);
    if (inputs.companion) {
        if (edge) Outline<D>(*out);
        return 0;
    }
    if (!edge) {
        *out = *in;
        return 0;
    }
    if (!pass.cache.view.edge_highlight) return OversampleWith<D>(pass, inputs, x, y, in, out);
    Highlight<D>(*in, *out);
    return 0;
}

}  // namespace

ErrCode PlainPixel(void* r, std::int32_t x, std::int32_t y, Pixel8* in, Pixel8* out) noexcept {
    return Plain<Depth8>(r, x, y, in, out);
}
ErrCode PlainPixel(void* r, std::int32_t x, std::int32_t y, Pixel16* in, Pixel16* out) noexcept {
    return Plain<Depth16>(r, x, y, in, out);
}
ErrCode EdgePixel8(void* r, std::int32_t x, std::int32_t y, Pixel8* in, Pixel8* out) noexcept {
    return Edge<Depth8>(r, x, y, in, out);
}
ErrCode EdgePixel16(void* r, std::int32_t x, std::int32_t y, Pixel16* in, Pixel16* out) noexcept {
    return Edge<Depth16>(r, x, y, in, out);
}
ErrCode OversamplePixel(void* r, std::int32_t x, std::int32_t y, Pixel8* in, Pixel8* out) noexcept {
    return Oversample<Depth8>(r, x, y, in, out);
}
ErrCode OversamplePixel(void* r, std::int32_t x, std::int32_t y, Pixel16* in,
                        Pixel16* out) noexcept {
    return Oversample<Depth16>(r, x, y, in, out);
}

}  // namespace zv
