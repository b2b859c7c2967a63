// Counts the plain and the oversampling pass keep for the pixels ahead on a row: whatever
// changes between two calls (the overlay pass, the row, the order of the columns, the layer, or
// the next command's view), a pixel is what a pass that kept nothing gives for it. And the
// oversampling factors at and beyond the ends of their range.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "engine/module_state.h"
#include "engine/render_context.h"
#include "params/param_index.h"
#include "render/pixel_passes.h"
#include "support/fixture_host.h"

namespace zv {
namespace {

using test::FixtureHost;

struct Px {
    std::uint32_t a, r, g, b;
    bool operator==(const Px&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Px& p) {
    return os << "(" << p.a << ", " << p.r << ", " << p.g << ", " << p.b << ")";
}

constexpr std::int32_t kWidth = 80;  // more columns than one batch of either pass
constexpr std::int32_t kHeight = 8;
constexpr std::int32_t kRow = 3;
constexpr std::int32_t kHole = 11;  // transparent in the layer on row kRow, an edge column

enum class Pass { Plain, BruteForce, Edge };

// An opaque layer but for one pixel, a reference image striped every four columns so that
// the edge pass oversamples pairs of columns, and a grey palette that tells counts apart.
class Rig {
public:
    explicit Rig(Pass pass) : pass_(pass) {
        f_.SetLayer(kWidth, kHeight);
        layer_.assign(kWidth * kHeight, Pixel8{255, 7, 7, 7});
        layer_[kRow * kWidth + kHole].alpha = 0;
        World& l = f_.params()[PARAM_INPUT]->u.layer;
        l.data = layer_.data();
        l.row_bytes = kWidth * sizeof(Pixel8);
        for (std::int32_t y = 0; y < kHeight; ++y) {
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const auto v = static_cast<std::uint8_t>((x / 4) % 2 == 0 ? 40 : 90);
                stripes_.push_back(Pixel8{255, v, v, v});
            }
        }
        ref_ = l;
        ref_.data = stripes_.data();
        f_.SetPopup(PARAM_PALETTE, 6);  // Grayscale
        f_.SetSlider(PARAM_CYCLE_STEPS, 256);
        f_.SetSlider(PARAM_MANDEL_MAGNIFICATION, 8);
        f_.SetSlider(PARAM_MANDEL_X, -0.75);
        f_.SetSlider(PARAM_MANDEL_Y, 0.1);
        f_.SetSlider(PARAM_JULIA_X, -0.12);
        f_.SetSlider(PARAM_JULIA_Y, 0.74);
        f_.SetSlider(PARAM_MANDEL_ESCAPE_LIMIT, 200);
        f_.SetSlider(PARAM_OVERSAMPLE_FACTOR, 4);
    }
    ~Rig() { OverlayPass = 0; }

    FixtureHost& host() { return f_; }
    void MakeOpaque(std::int32_t x, std::int32_t y) { layer_[y * kWidth + x].alpha = 255; }
    // A view of the host's present values and a pass over it, as the next command makes them.
    void Build() {
        pass_state_.reset();
        (void)BuildRenderContext(&f_.in(), f_.params(), nullptr, false, &view_);
        pass_state_.emplace(*view_, pass_ == Pass::Edge ? &ref_ : nullptr);
    }
    Px Call(std::int32_t x, std::int32_t y) { return Call(*pass_state_, x, y); }
    // What a pass that has kept nothing gives.
    Px Fresh(std::int32_t x, std::int32_t y) {
        std::optional<RenderContext> view;
        (void)BuildRenderContext(&f_.in(), f_.params(), nullptr, false, &view);
        PixelPass fresh(*view, pass_ == Pass::Edge ? &ref_ : nullptr);
        return Call(fresh, x, y);
    }

private:
    // The pass's callback for (x, y), its source pixel taken from the layer or, in the edge
    // pass, from the reference image.
    Px Call(PixelPass& ctx, std::int32_t x, std::int32_t y) {
        const Pixel8 source = (pass_ == Pass::Edge ? stripes_ : layer_)[y * kWidth + x];
        Pixel8 in = source;
        Pixel8 out{1, 2, 3, 4};
        ErrCode e = 0;
        switch (pass_) {
            case Pass::Plain:
                e = PlainPixel(&ctx, x, y, &in, &out);
                break;
            case Pass::BruteForce:
                e = OversamplePixel(&ctx, x, y, &in, &out);
                break;
            case Pass::Edge:
                e = EdgePixel8(&ctx, x, y, &in, &out);
                break;
        }
        EXPECT_EQ(e, 0);
        return {out.alpha, out.red, out.green, out.blue};
    }

    Pass pass_;
    FixtureHost f_;
    std::vector<Pixel8> layer_;
    std::vector<Pixel8> stripes_;
    World ref_{};
    std::optional<RenderContext> view_;
    std::optional<PixelPass> pass_state_;  // over view_
};

struct Visit {
    std::int32_t x, y;
};

// Columns kRow's walk continues with after the change.
std::vector<Visit> RestOfRow(std::int32_t y) {
    std::vector<Visit> v;
    for (std::int32_t x = 4; x < kWidth; ++x) v.push_back({x, y});
    return v;
}

struct Change {
    const char* name;
    std::int32_t set_choice;
    std::function<void(Rig&)> change;
    std::vector<Visit> visits;
    bool shows;  // the change alters some visited pixel
};

// A parameter reaches a pass only through the next command's view: the host changes none
// within a command.
void NextCommand(Rig& r, std::uint16_t index, double value) {
    if (index == PARAM_SET_CHOICE || index == PARAM_EQUATION) {
        r.host().SetPopup(index, static_cast<std::int32_t>(value));
    } else {
        r.host().SetSlider(index, value);
    }
    r.Build();
}

const Change kChanges[] = {
    {"nothing", 1, [](Rig&) {}, RestOfRow(kRow), false},
    {"set choice", 1, [](Rig& r) { NextCommand(r, PARAM_SET_CHOICE, 2); }, RestOfRow(kRow), true},
    {"equation", 1, [](Rig& r) { NextCommand(r, PARAM_EQUATION, 3); }, RestOfRow(kRow), true},
    {"Julia constant", 5, [](Rig& r) { NextCommand(r, PARAM_MANDEL_Y, 0.3); }, RestOfRow(kRow),
     true},
    {"Julia start", 3, [](Rig& r) { NextCommand(r, PARAM_JULIA_X, 0.3); }, RestOfRow(kRow), true},
    {"offset", 2, [](Rig& r) { NextCommand(r, PARAM_OFFSET_Y, 0.4); }, RestOfRow(kRow), true},
    {"overlay pass", 1, [](Rig&) { OverlayPass = 1; }, RestOfRow(kRow), true},
    {"the view rebuilt for another frame", 1,
     [](Rig& r) { NextCommand(r, PARAM_MANDEL_MAGNIFICATION, 9); }, RestOfRow(kRow), true},
    // Counts are kept only for the pixels the pass was expected to sample.
    {"a transparent layer pixel made opaque",
     1,
     [](Rig& r) { r.MakeOpaque(kHole, kRow); },
     {{kHole, kRow}},
     true},
    {"another row", 1, [](Rig&) {}, RestOfRow(kRow + 1), true},
    {"columns out of order",
     1,
     [](Rig&) {},
     {{9, kRow}, {7, kRow}, {30, kRow}, {5, kRow}, {kHole, kRow}, {70, kRow}, {69, kRow}},
     false},
};

TEST(KeptCounts, APixelIsWhatAPassThatKeptNothingGives) {
    const struct {
        const char* name;
        Pass pass;
    } passes[] = {{"plain", Pass::Plain}, {"brute force", Pass::BruteForce}, {"edge", Pass::Edge}};
    for (const auto& p : passes) {
        for (const Change& c : kChanges) {
            SCOPED_TRACE(testing::Message() << p.name << ", " << c.name);
            Rig rig(p.pass);
            rig.host().SetPopup(PARAM_SET_CHOICE, c.set_choice);
            rig.Build();
            // Walking along the row makes the counts of the columns ahead.
            for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(rig.Call(x, kRow), rig.Fresh(x, kRow));
            std::vector<Px> before;
            for (const Visit& v : c.visits) before.push_back(rig.Fresh(v.x, kRow));
            c.change(rig);
            bool differs = false;
            for (std::size_t i = 0; i < c.visits.size(); ++i) {
                const Visit& v = c.visits[i];
                SCOPED_TRACE(testing::Message() << "column " << v.x << ", row " << v.y);
                const Px now = rig.Fresh(v.x, v.y);
                EXPECT_EQ(rig.Call(v.x, v.y), now);
                differs = differs || !(now == before[i]);
            }
            EXPECT_EQ(differs, c.shows);
            OverlayPass = 0;
        }
    }
}

// The factor's ends and the values beyond them, which the view brings to the nearest end; every
// one of the N x N - 1 sub-samples is evaluated. Far from the set every sample escapes at count
// 2, white in Black And White with a cycle offset of 1 degree; the source pixel's red is 7, so
// the mean red is (7 + 255 (N x N - 1)) / N x N.
TEST(KeptCounts, OversamplingFactorsSampleTheWholeGrid) {
    const struct {
        double factor;
        std::uint32_t red;
    } cases[] = {{4, 239}, {16, 254}, {17, 254}, {1, 193}, {2, 193}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor);
        Rig rig(Pass::BruteForce);
        rig.host().SetPopup(PARAM_PALETTE, 3);
        rig.host().SetAngle(PARAM_CYCLE_OFFSET, 1 << 16);
        rig.host().SetSlider(PARAM_MANDEL_X, 1000);
        rig.host().SetSlider(PARAM_MANDEL_Y, 1000);
        rig.host().SetSlider(PARAM_MANDEL_MAGNIFICATION, 50);
        rig.host().SetSlider(PARAM_OVERSAMPLE_FACTOR, c.factor);
        rig.Build();
        for (std::int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(rig.Call(x, 0), (Px{255, c.red, c.red, c.red}));
        }
    }
}

}  // namespace
}  // namespace zv
