// Which passes a render runs, in which order, over which images, with which progress counts;
// the Color16 suite around a 16-bit render; the temporary images and their clean-up.
#include <algorithm>
#include <map>
#include <set>

#include "render_fixture.h"

namespace zv::test {
namespace {

constexpr std::int32_t kMethodEdgeDetect = 1;
constexpr std::int32_t kMethodBruteForce = 2;

// Symbolic images and callbacks of one expected pass.
enum class Img { Layer, Output, Reference, Overlay };
enum class Fn { Plain, Edge, Oversample };
struct Pass {
    Fn fn;
    Img src;
    Img dst;
    int base;  // in rows
};

struct Controls {
    bool high;
    std::int32_t method;
    bool highlight;
};

// The pass table: reference image and second pass by quality, method and highlight.
struct Row {
    Controls c;
    bool reference;
    std::vector<Pass> passes;  // without the overlay passes
};
const Row kRows[] = {
    {{false, kMethodEdgeDetect, false}, false, {{Fn::Plain, Img::Layer, Img::Output, 0}}},
    {{false, kMethodBruteForce, false}, false, {{Fn::Plain, Img::Layer, Img::Output, 0}}},
    {{false, kMethodEdgeDetect, true},
     true,
     {{Fn::Plain, Img::Layer, Img::Reference, 0}, {Fn::Edge, Img::Reference, Img::Output, 1}}},
    {{false, kMethodBruteForce, true},
     true,
     {{Fn::Plain, Img::Layer, Img::Reference, 0}, {Fn::Edge, Img::Reference, Img::Output, 1}}},
    {{true, kMethodEdgeDetect, false},
     true,
     {{Fn::Plain, Img::Layer, Img::Reference, 0}, {Fn::Edge, Img::Reference, Img::Output, 1}}},
    {{true, kMethodEdgeDetect, true},
     true,
     {{Fn::Plain, Img::Layer, Img::Reference, 0}, {Fn::Edge, Img::Reference, Img::Output, 1}}},
    {{true, kMethodBruteForce, false},
     false,
     {{Fn::Plain, Img::Layer, Img::Output, 0}, {Fn::Oversample, Img::Output, Img::Output, 1}}},
    {{true, kMethodBruteForce, true},
     true,
     {{Fn::Plain, Img::Layer, Img::Reference, 0}, {Fn::Edge, Img::Reference, Img::Output, 1}}},
};

// With the overlay on: the overlay pass first at base 0, every other pass one R later, and the
// composite last at the base the passes reached.
std::vector<Pass> WithOverlay(const std::vector<Pass>& passes) {
    std::vector<Pass> all{{Fn::Plain, Img::Layer, Img::Overlay, 0}};
    for (Pass p : passes) {
        p.base += 1;
        all.push_back(p);
    }
    all.push_back({Fn::Edge, Img::Overlay, Img::Output, static_cast<int>(passes.size()) + 1});
    return all;
}

TEST_F(RenderTest, PassTableForEveryControlAndDepth) {
    constexpr std::int32_t kRows_ = 3;  // R
    for (const bool deep : {false, true}) {
        Frame(5, kRows_, deep);
        std::map<Fn, void*> functions;  // each callback is one address throughout
        for (const Row& row : kRows) {
            for (const bool overlay : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << (deep ? "16-bit" : "8-bit") << (row.c.high ? " high" : " low")
                             << " method " << row.c.method << " highlight " << row.c.highlight
                             << " overlay " << overlay);
                host.In().quality = row.c.high ? kQualityHigh : 0;
                SetPopup(PARAM_OVERSAMPLE_METHOD, row.c.method);
                SetCheckbox(PARAM_EDGE_HIGHLIGHT, row.c.highlight);
                SetCheckbox(PARAM_OVERLAY, overlay);
                SetSlider(PARAM_OVERSAMPLE_FACTOR, 2);
                ASSERT_EQ(Render(), 0);

                const std::vector<Pass> expected = overlay ? WithOverlay(row.passes) : row.passes;
                const int total = kRows_ * static_cast<int>(expected.size());
                ASSERT_EQ(Passes().size(), expected.size());

                std::map<Img, const World*> images{{Img::Layer, &host.Param(0).u.layer},
                                                   {Img::Output, &host.Output()}};
                const auto bind = [&](Img img, const World* w) {
                    const auto [it, fresh] = images.emplace(img, w);
                    EXPECT_EQ(it->second, w) << "one image record per role";
                    if (fresh) {
                        for (const auto& [other, addr] : images) {
                            if (other != img) {
                                EXPECT_NE(addr, w) << "two roles share an image";
                            }
                        }
                    }
                };
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    SCOPED_TRACE(testing::Message() << "pass " << i);
                    const sim::IterationCall& call = Passes()[i];
                    EXPECT_EQ(call.deep, deep);
                    const auto [fn, fresh] = functions.emplace(expected[i].fn, call.func);
                    EXPECT_EQ(fn->second, call.func) << "the callback of this role changed";
                    bind(expected[i].src, call.src);
                    bind(expected[i].dst, call.dst);
                    EXPECT_EQ(call.progress_base, expected[i].base * kRows_);
                    EXPECT_EQ(call.progress_total, total);
                    EXPECT_EQ(call.area.left, 0);
                    EXPECT_EQ(call.area.top, 0);
                    EXPECT_EQ(call.area.right, 5);
                    EXPECT_EQ(call.area.bottom, kRows_);
                }

                // Images: made and disposed of in order, reference before overlay.
                std::vector<std::string> worlds;
                for (const LoggedCall& c : Log()) {
                    if (c.what == "NewWorld" || c.what == "DisposeWorld") {
                        const bool is_ref = images.count(Img::Reference) != 0 &&
                                            c.subject == images[Img::Reference];
                        worlds.push_back(c.what + (is_ref ? " reference" : " overlay"));
                    }
                }
                std::vector<std::string> want_worlds;
                if (row.reference) want_worlds.push_back("NewWorld reference");
                if (overlay) want_worlds.push_back("NewWorld overlay");
                if (row.reference) want_worlds.push_back("DisposeWorld reference");
                if (overlay) want_worlds.push_back("DisposeWorld overlay");
                EXPECT_EQ(worlds, want_worlds);

                // The Color16 suite: first and last in 16-bit, never in 8-bit.
                std::vector<std::string> color;
                for (const LoggedCall& c : Log()) {
                    if (c.what.find("PF Color16 Suite") != std::string::npos) {
                        color.push_back(c.what);
                    }
                }
                if (deep) {
                    ASSERT_FALSE(Log().empty());
                    EXPECT_EQ(Log().front().what, "Acquire PF Color16 Suite");
                    EXPECT_EQ(Log().back().what, "Release PF Color16 Suite");
                    EXPECT_EQ(color.size(), 2u);
                } else {
                    EXPECT_TRUE(color.empty());
                }
                const std::size_t fills = std::count_if(Log().begin(), Log().end(), [](auto& c) {
                    return c.what == "Acquire PF Fill Matte Suite";
                });
                EXPECT_EQ(fills, overlay ? 4u : 0u);
            }
        }
        const std::set<void*> distinct{functions[Fn::Plain], functions[Fn::Edge],
                                       functions[Fn::Oversample]};
        EXPECT_EQ(distinct.size(), 3u);
    }
}

}  // namespace
}  // namespace zv::test
