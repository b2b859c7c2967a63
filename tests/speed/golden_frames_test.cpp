// Golden frames: small whole renders whose checksums were made once and are checked in. The
// proof tests hold the fast module against the reference module, which cannot see a change in
// code both share (mapping, set choices, palettes, passes, the simulated host's conversion);
// these checksums can. Both modules must give every one of them.
//
// Regenerating is deliberate: a failure prints the frame's new row; paste it over the old one
// only when the change of bits is meant, and say why in the commit.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "module_render.h"

namespace zv::test {
namespace {

// The pass combinations a render can run (see the render driver's table).
struct Passes {
    const char* name;
    bool high;
    bool brute;  // Brute Force rather than Edge Detect
    bool highlight;
    bool overlay;
};

constexpr Passes kLow{"kLow", false, false, false, false};
constexpr Passes kLowHighlight{"kLowHighlight", false, false, true, false};
constexpr Passes kHighEdge{"kHighEdge", true, false, false, false};
constexpr Passes kHighEdgeHighlight{"kHighEdgeHighlight", true, false, true, false};
constexpr Passes kHighBrute{"kHighBrute", true, true, false, false};
constexpr Passes kHighBruteHighlight{"kHighBruteHighlight", true, true, true, false};
constexpr Passes kLowOverlay{"kLowOverlay", false, false, false, true};
constexpr Passes kHighEdgeOverlay{"kHighEdgeOverlay", true, false, false, true};
constexpr Passes kHighBruteOverlay{"kHighBruteOverlay", true, true, false, true};

struct Golden {
    bool deep;
    std::int32_t equation;
    std::int32_t set;
    std::int32_t palette;
    const Passes* passes;
    std::uint64_t checksum;  // FNV-1a of the output rows, top to bottom
};

// Each depth meets every equation, set choice, palette and pass combination.
constexpr Golden kFrames[] = {
    {false, 1, 1, 1, &kLow, 0x3d114416fe5244af},
    {false, 2, 2, 2, &kLowHighlight, 0x7bb034bac28bc2d0},
    {false, 3, 3, 3, &kHighEdge, 0x13bf982c4cd64d3f},
    {false, 4, 4, 4, &kHighEdgeHighlight, 0x8f17c69653676545},
    {false, 1, 5, 5, &kHighBrute, 0x8d800b69c19fbe24},
    {false, 2, 6, 6, &kHighBruteHighlight, 0x663fb93de5e88cd7},
    {false, 3, 1, 7, &kLowOverlay, 0x3308faa8b78ed714},
    {false, 4, 2, 1, &kHighEdgeOverlay, 0xbee784d8f40e441f},
    {false, 1, 3, 2, &kHighBruteOverlay, 0x64421e56647ff816},
    {false, 2, 4, 3, &kLow, 0xb9016c2d9aa0f2f1},
    {false, 3, 5, 4, &kLowHighlight, 0xd1cb7a9d4a1eb0ec},
    {false, 4, 6, 5, &kHighEdge, 0x9064f75e99bb5088},
    {false, 1, 6, 7, &kHighEdgeOverlay, 0x6e89e22063e12544},
    {true, 1, 1, 6, &kHighEdgeHighlight, 0xee8e20428418d232},
    {true, 2, 2, 7, &kHighBrute, 0x0f8f856473be9697},
    {true, 3, 3, 1, &kHighBruteHighlight, 0xf834603403014e8b},
    {true, 4, 4, 2, &kLowOverlay, 0xd60e8ee760bac02c},
    {true, 1, 5, 3, &kHighEdgeOverlay, 0x1bc68d45aeb5c6b4},
    {true, 2, 6, 4, &kHighBruteOverlay, 0x25300e11bd498bc5},
    {true, 3, 1, 5, &kLow, 0x66344604a8162525},
    {true, 4, 2, 6, &kLowHighlight, 0xcd09e5d672d17287},
    {true, 1, 3, 7, &kHighEdge, 0x5369a1a513ae28fe},
    {true, 2, 4, 1, &kHighEdgeHighlight, 0x525cbf5fd87b2f2e},
    {true, 3, 5, 2, &kHighBrute, 0xfcbbea824dede92f},
    {true, 4, 6, 3, &kHighBruteHighlight, 0x0b2382a31b60bc90},
    {true, 1, 2, 4, &kLow, 0xd0002a76332bcdc5},
    {true, 2, 3, 5, &kHighBruteOverlay, 0x99c1dc1b47dadf95},
};

// The default parameters on a frame of the default shape, at both depths and both qualities.
struct GoldenDefault {
    bool deep;
    bool high;
    std::uint64_t checksum;
};

constexpr GoldenDefault kDefaultFrames[] = {
    {false, false, 0x2e19133ccdde1372},
    {true, true, 0x3d685690f2480d56},
};

std::string Describe(const Golden& g) {
    char row[160];
    std::snprintf(row, sizeof row, "{%s, %d, %d, %d, &%s, 0x%016" PRIx64 "},",
                  g.deep ? "true" : "false", g.equation, g.set, g.palette, g.passes->name,
                  g.checksum);
    return row;
}

// A cross build has no zlib to lean on; a few lines of FNV-1a serve.
std::uint64_t Checksum(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// A Julia group on a connected Julia set's edge, an offset that moves the inverse modes'
// picture, a limit low enough for bands a few pixels wide, and colour settings away from their
// defaults, so that every palette's arithmetic and every pass has something to change.
FrameSetup Setup(const Golden& g) {
    const Passes& p = *g.passes;
    FrameSetup f;
    f.width = 23;
    f.height = 13;
    f.deep = g.deep;
    f.high_quality = p.high;
    f.params = {{PARAM_SET_CHOICE, g.set},
                {PARAM_EQUATION, g.equation},
                {PARAM_PALETTE, g.palette},
                {PARAM_OVERSAMPLE_METHOD, p.brute ? 2 : 1},
                {PARAM_OVERSAMPLE_FACTOR, 3},
                {PARAM_EDGE_HIGHLIGHT, p.highlight ? 1 : 0},
                {PARAM_OVERLAY, p.overlay ? 1 : 0},
                {PARAM_TRANSPARENCY, g.palette % 2},
                {PARAM_MANDEL_X, -0.6},
                {PARAM_MANDEL_Y, 0.05},
                {PARAM_MANDEL_MAGNIFICATION, 2},
                {PARAM_MANDEL_ESCAPE_LIMIT, 70},
                {PARAM_JULIA_X, -0.12},
                {PARAM_JULIA_Y, 0.74},
                {PARAM_JULIA_ESCAPE_LIMIT, 50},
                {PARAM_OFFSET_X, -0.4},
                {PARAM_OFFSET_Y, 0.1},
                {PARAM_HUE, 75},
                {PARAM_CYCLE_STEPS, 13},
                {PARAM_CYCLE_OFFSET, 50}};
    f.transparent = {{0, 0}, {9, 6}, {10, 6}, {22, 12}};
    return f;
}

void CheckModule(const char* module) {
    ModuleRender r(module);
    ASSERT_TRUE(r.Ok()) << r.Error();
    for (const Golden& g : kFrames) {
        SCOPED_TRACE(Describe(g));
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(r.Render(Setup(g), &bytes), 0);
        Golden now = g;
        now.checksum = Checksum(bytes);
        EXPECT_EQ(now.checksum, g.checksum) << "now " << Describe(now);
    }
    for (const GoldenDefault& g : kDefaultFrames) {
        SCOPED_TRACE(std::string("default parameters, ") + (g.deep ? "16" : "8") + "-bit, " +
                     (g.high ? "high" : "low") + " quality");
        FrameSetup f;
        f.width = 48;
        f.height = 27;
        f.deep = g.deep;
        f.high_quality = g.high;
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(r.Render(f, &bytes), 0);
        char now[32];
        std::snprintf(now, sizeof now, "0x%016" PRIx64, Checksum(bytes));
        EXPECT_EQ(Checksum(bytes), g.checksum) << "now " << now;
    }
}

TEST(GoldenFrames, FastModule) { CheckModule(ZELVANE_MODULE_PATH); }

TEST(GoldenFrames, ReferenceModule) { CheckModule(ZELVANE_REFERENCE_MODULE_PATH); }

}  // namespace
}  // namespace zv::test
