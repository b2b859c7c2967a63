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
// Roles, not addresses: the test learns which callback plays each role from the first pass that
// uses it. Plain is expected wherever the layer is the source, and Edge covers both the second
// pass from the reference image and the overlay composite.
enum class Fn { Plain, Edge, Oversample };
struct Pass {
    Fn fn;
    Img src;
    Img dst;
    // Counted in whole passes of R rows; the test multiplies by the frame height before comparing.
    // A base of 1 in a 3-row frame means progress starts at 3.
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
    // Held apart from the passes because it predicts the NewWorld and DisposeWorld lines. It is
    // true when highlight is on, or at high quality with Edge Detect.
    bool reference;
    std::vector<Pass> passes;  // without the overlay passes
};
// All eight combinations of the three controls. The method changes the result only at high quality
// without highlight; the brute-force row there is the one that reaches Oversample, which reads and
// writes the output in place.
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
    // Taken by value, so shifting the base leaves the shared table untouched for later cases.
    for (Pass p : passes) {
        p.base += 1;
        all.push_back(p);
    }
    // One past the shifted passes. Two passes at 0 and 1 become overlay 0, then 1 and 2, and the
    // composite at 3; a single pass puts the composite at 2.
    all.push_back({Fn::Edge, Img::Overlay, Img::Output, static_cast<int>(passes.size()) + 1});
    return all;
}

TEST_F(RenderTest, PassTableForEveryControlAndDepth) {
    // Differs from the frame width of 5, so swapped edges would show up in the area checks.
    constexpr std::int32_t kRows_ = 3;  // R
    for (const bool deep : {false, true}) {
        Frame(5, kRows_, deep);
        // Lives across all 16 renders of one depth, so a callback that changes between rows is
        // caught. It starts empty again for the other depth, which may use callbacks of its own.
        std::map<Fn, void*> functions;  // each callback is one address throughout
        for (const Row& row : kRows) {
            for (const bool overlay : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << (deep ? "16-bit" : "8-bit") << (row.c.high ? " high" : " low")
                             << " method " << row.c.method << " highlight " << row.c.highlight
                             << " overlay " << overlay);
                // Every control is set on each turn because the frame is set up only once per
                // depth, and a value left from the previous case would select another row.
                host.In().quality = row.c.high ? kQualityHigh : 0;
                SetPopup(PARAM_OVERSAMPLE_METHOD, row.c.method);
                SetCheckbox(PARAM_EDGE_HIGHLIGHT, row.c.highlight);
                SetCheckbox(PARAM_OVERLAY, overlay);
                SetSlider(PARAM_OVERSAMPLE_FACTOR, 2);
                ASSERT_EQ(Render(), 0);

                const std::vector<Pass> expected = overlay ? WithOverlay(row.passes) : row.passes;
                const int total = kRows_ * static_cast<int>(expected.size());
                // Must stop the test on a mismatch, since the loop below indexes the recorded
                // passes by the expected count.
                ASSERT_EQ(Passes().size(), expected.size());

                // Rebuilt for each render: layer and output are known beforehand, while the
                // reference and overlay images are learned from the first pass that uses them.
                std::map<Img, const World*> images{{Img::Layer, &host.Param(0).u.layer},
                                                   {Img::Output, &host.Output()}};
                const auto bind = [&](Img img, const World* w) {
                    // emplace keeps an existing entry, so a role seen before is compared with its
                    // first address. Only a new role needs checking against the others.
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
                    // High quality Edge Detect with overlay gives bases 0, 3, 6 and 9 out of a
                    // total of 12.
                    EXPECT_EQ(call.progress_base, expected[i].base * kRows_);
                    EXPECT_EQ(call.progress_total, total);
                    EXPECT_EQ(call.area.left, 0);
                    EXPECT_EQ(call.area.top, 0);
                    EXPECT_EQ(call.area.right, 5);
                    EXPECT_EQ(call.area.bottom, kRows_);
                }

                // Images: made and disposed of in order, reference before overlay.
                CallNames names = Names();
                // The count check comes first because indexing a map with an absent role would
                // insert a null image.
                if (images.count(Img::Reference) != 0) {
                    names.Name(images[Img::Reference], "reference");
                }
                if (images.count(Img::Overlay) != 0) names.Name(images[Img::Overlay], "overlay");
                const std::vector<std::string> lines = Lines(host.Calls(), names);
                std::vector<std::string> want_worlds;
                if (row.reference) want_worlds.push_back("NewWorld reference");
                if (overlay) want_worlds.push_back("NewWorld overlay");
                if (row.reference) want_worlds.push_back("DisposeWorld reference");
                if (overlay) want_worlds.push_back("DisposeWorld overlay");
                // Comparing the whole list also catches an extra or missing image. Disposal
                // follows the order of creation, not its reverse.
                EXPECT_EQ(Only(lines, {"NewWorld", "DisposeWorld"}), want_worlds);

                // The Color16 suite: first and last in 16-bit, never in 8-bit. Its failure texts
                // are looked up as the arguments of the request and of the return.
                const std::vector<std::string> color = Only(lines, {"AcquireSuite PF Color16",
                                                                    "ReleaseSuite PF Color16"});
                if (deep) {
                    // Guards the indexing from both ends; with fewer than two lines, size() - 2
                    // would wrap around.
                    ASSERT_GE(lines.size(), 4u);
                    EXPECT_EQ(lines[0], "LoadLocalizedString 0029");
                    EXPECT_EQ(lines[1], "AcquireSuite PF Color16 Suite 1");
                    EXPECT_EQ(lines[lines.size() - 2], "LoadLocalizedString 0030");
                    EXPECT_EQ(lines.back(), "ReleaseSuite PF Color16 Suite 1");
                    // One request and one return per render, however many passes run.
                    EXPECT_EQ(color.size(), 2u);
                } else {
                    EXPECT_TRUE(color.empty());
                }
                // One request for each of the four cross-hair fills, at either depth.
                EXPECT_EQ(Only(lines, {"AcquireSuite PF Fill Matte Suite 2"}).size(),
                          overlay ? 4u : 0u);
            }
        }
        // Relies on the table reaching all three roles at each depth. A role never reached would
        // be inserted here as null and still count as a distinct value.
        const std::set<void*> distinct{functions[Fn::Plain], functions[Fn::Edge],
                                       functions[Fn::Oversample]};
        EXPECT_EQ(distinct.size(), 3u);
    }
}

}  // namespace
}  // namespace zv::test
