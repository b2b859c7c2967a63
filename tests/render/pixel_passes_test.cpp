// What the pixel passes write: the edge test with highlight and overlay outline in both depths,
// and oversampling (sub-sample positions, the truncated mean, alpha 0, a failing sub-sample).
#include <cmath>
#include <vector>

#include "render_fixture.h"

namespace zv::test {
namespace {

constexpr std::int32_t kMethodEdgeDetect = 1;
constexpr std::int32_t kMethodBruteForce = 2;
constexpr std::int32_t kLightnessGradient = 1;
constexpr std::int32_t kBlackAndWhite = 3;
constexpr std::int32_t kEscapeAngle = 5;
constexpr std::int32_t kJulia = 5;

// A pixel in both depths' terms: channels as 32-bit values.
struct Px {
    std::uint32_t a, r, g, b;
    bool operator==(const Px&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Px& p) {
    return os << "(" << p.a << ", " << p.r << ", " << p.g << ", " << p.b << ")";
}

enum class Scene {
    Split,  // layer alpha 0 left of column 8: every sample inside, so transparent | opaque black
    Dot,    // opaque, alpha 0 only at (3, 3)
    White,  // far from the set with the colours swapped: every pixel opaque white
};
enum class Mode { Highlight, Outline };

struct EdgeCase {
    Scene scene;
    bool deep;
    Mode mode;
    std::int32_t x, y;
    Px expected;
};

// 8-bit: flip is XOR 64. 16-bit: 0 <-> 8224, 32768 -> 24544; outline alpha 64 / 8224.
const EdgeCase kEdgeCases[] = {
    // Split, highlight: the border frame and both sides of the alpha step are flipped.
    {Scene::Split, false, Mode::Highlight, 0, 9, {0, 64, 64, 64}},
    {Scene::Split, false, Mode::Highlight, 3, 9, {0, 0, 0, 0}},
    {Scene::Split, false, Mode::Highlight, 7, 9, {0, 64, 64, 64}},
    {Scene::Split, false, Mode::Highlight, 8, 9, {255, 64, 64, 64}},
    {Scene::Split, false, Mode::Highlight, 10, 9, {255, 0, 0, 0}},
    {Scene::Split, false, Mode::Highlight, 39, 9, {255, 64, 64, 64}},
    {Scene::Split, false, Mode::Highlight, 12, 0, {255, 64, 64, 64}},
    {Scene::Split, false, Mode::Highlight, 12, 11, {255, 64, 64, 64}},
    {Scene::Split, true, Mode::Highlight, 0, 9, {0, 8224, 8224, 8224}},
    {Scene::Split, true, Mode::Highlight, 3, 9, {0, 0, 0, 0}},
    {Scene::Split, true, Mode::Highlight, 7, 9, {0, 8224, 8224, 8224}},
    {Scene::Split, true, Mode::Highlight, 8, 9, {32768, 8224, 8224, 8224}},
    {Scene::Split, true, Mode::Highlight, 10, 9, {32768, 0, 0, 0}},
    // Split, outline: edges of the overlay image mark the output's own pixels.
    {Scene::Split, false, Mode::Outline, 0, 9, {64, 64, 64, 255}},
    {Scene::Split, false, Mode::Outline, 3, 9, {0, 0, 0, 0}},
    {Scene::Split, false, Mode::Outline, 7, 9, {64, 64, 64, 255}},
    {Scene::Split, false, Mode::Outline, 8, 9, {255, 64, 64, 255}},
    {Scene::Split, false, Mode::Outline, 10, 9, {255, 0, 0, 0}},
    {Scene::Split, false, Mode::Outline, 39, 9, {255, 64, 64, 255}},
    {Scene::Split, true, Mode::Outline, 0, 9, {8224, 8224, 8224, 32768}},
    {Scene::Split, true, Mode::Outline, 7, 9, {8224, 8224, 8224, 32768}},
    {Scene::Split, true, Mode::Outline, 8, 9, {32768, 8224, 8224, 32768}},
    {Scene::Split, true, Mode::Outline, 10, 9, {32768, 0, 0, 0}},
    // Dot: the 3 x 3 block around it, diagonals included, and nothing beyond.
    {Scene::Dot, false, Mode::Highlight, 3, 3, {0, 64, 64, 64}},
    {Scene::Dot, false, Mode::Highlight, 2, 2, {255, 64, 64, 64}},
    {Scene::Dot, false, Mode::Highlight, 4, 4, {255, 64, 64, 64}},
    {Scene::Dot, false, Mode::Highlight, 4, 2, {255, 64, 64, 64}},
    {Scene::Dot, false, Mode::Highlight, 1, 3, {255, 0, 0, 0}},
    {Scene::Dot, false, Mode::Highlight, 5, 5, {255, 0, 0, 0}},
    {Scene::Dot, true, Mode::Highlight, 2, 4, {32768, 8224, 8224, 8224}},
    {Scene::Dot, true, Mode::Highlight, 5, 3, {32768, 0, 0, 0}},
    // White: a uniform image copies its inside and flips only the frame.
    {Scene::White, false, Mode::Highlight, 0, 0, {255, 191, 191, 191}},
    {Scene::White, false, Mode::Highlight, 5, 5, {255, 255, 255, 255}},
    {Scene::White, true, Mode::Highlight, 0, 3, {32768, 24544, 24544, 24544}},
    {Scene::White, true, Mode::Highlight, 5, 5, {32768, 32768, 32768, 32768}},
    {Scene::White, false, Mode::Outline, 39, 2, {255, 191, 191, 255}},
    {Scene::White, true, Mode::Outline, 39, 2, {32768, 24544, 24544, 32768}},
};

class PixelPassTest : public RenderTest {
protected:
    Px At(std::int32_t x, std::int32_t y, bool deep) {
        if (deep) {
            const Pixel16 p = At16(x, y);
            return {p.alpha, p.red, p.green, p.blue};
        }
        const Pixel8 p = At8(x, y);
        return {p.alpha, p.red, p.green, p.blue};
    }

    void Stage(Scene scene, bool deep, Mode mode) {
        Frame(40, 12, deep);  // the cross-hair at (20, 6) stays clear of the columns looked at
        SetPopup(PARAM_PALETTE, kBlackAndWhite);
        SetCheckbox(PARAM_EDGE_HIGHLIGHT, mode == Mode::Highlight);
        SetCheckbox(PARAM_OVERLAY, mode == Mode::Outline);
        if (scene == Scene::White) {
            SetSlider(PARAM_MANDEL_X, 1000);  // escapes after one step: an even count, black
            SetSlider(PARAM_JULIA_X, 1000);
            SetAngle(PARAM_CYCLE_OFFSET, 1);  // odd and even swapped: white
            SetSlider(PARAM_MANDEL_ESCAPE_LIMIT, 300);
            SetSlider(PARAM_JULIA_ESCAPE_LIMIT, 300);
            return;
        }
        AllInside();
        for (std::int32_t y = 0; y < 12; ++y) {
            for (std::int32_t x = 0; x < 40; ++x) {
                const bool clear = scene == Scene::Split ? x < 8 : (x == 3 && y == 3);
                if (clear) SetLayerAlpha(x, y, 0);
            }
        }
    }
};

TEST_F(PixelPassTest, EdgeTestHighlightAndOutline) {
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(testing::Message()
                     << "scene " << int(c.scene) << (c.deep ? " 16" : " 8") << "-bit mode "
                     << int(c.mode) << " at " << c.x << "," << c.y);
        Stage(c.scene, c.deep, c.mode);
        ASSERT_EQ(Render(), 0);
        EXPECT_EQ(At(c.x, c.y, c.deep), c.expected);
    }
}

// Oversampling is observed through the host: the Escape Angle palette hands the direction of
// the last orbit step to the host's atan2, and the Lightness Gradient palette asks the host's
// HLS conversion for each sample's colour.
struct SampleLog {
    std::vector<std::pair<double, double>> atan2_args;  // (y, x)
    std::vector<std::uint8_t> reds;  // what each conversion writes into red, in call order
    std::size_t conversions = 0;
    std::size_t fail_at = 0;  // 1-based conversion that fails; 0: none
};
SampleLog g_samples;

double LogAtan2(double y, double x) {
    g_samples.atan2_args.emplace_back(y, x);
    return std::atan2(y, x);
}
ErrCode ScriptedHls(EffectRef, const HlsColor*, Pixel8* pixel) {
    const std::size_t n = g_samples.conversions++;
    pixel->red = n < g_samples.reds.size() ? g_samples.reds[n] : 0;
    pixel->green = 255;
    pixel->blue = n == 3 ? 3 : 0;
    return g_samples.fail_at == n + 1 ? 0x7300 : 0;
}

class OversampleTest : public RenderTest {
protected:
    // One pixel far from the Julia set of c = 0 with a view 20000 wide at (0, 0): every sample
    // escapes at once, so its only orbit step is z0 -> z0^2 and atan2 sees (2 re im, re^2 - im^2).
    void Stage(std::int32_t width, bool deep, std::int32_t method, std::int32_t factor,
               std::int32_t palette) {
        Frame(width, 1, deep);
        g_samples = SampleLog{};
        host.Utils().atan2 = LogAtan2;
        host.Utils().HlsToRgb8 = ScriptedHls;
        host.In().quality = kQualityHigh;
        SetPopup(PARAM_OVERSAMPLE_METHOD, method);
        SetSlider(PARAM_OVERSAMPLE_FACTOR, factor);
        SetPopup(PARAM_PALETTE, palette);
        SetPopup(PARAM_SET_CHOICE, kJulia);
        SetSlider(PARAM_MANDEL_X, 0);
        SetSlider(PARAM_MANDEL_Y, 0);
        SetSlider(PARAM_JULIA_X, 0);
        SetSlider(PARAM_JULIA_Y, 0);
        SetSlider(PARAM_JULIA_MAGNIFICATION, -29);  // half extent exactly 10000
    }
};

TEST_F(OversampleTest, SamplesSitAtTheGridOffsets) {
    struct Case {
        std::int32_t factor;
        std::vector<double> steps;  // offsets along each axis
    };
    const Case cases[] = {{2, {0, 1.0 / 3}}, {4, {0, 0.2, 0.4, 0.6}}};
    for (const bool deep : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "factor " << c.factor << (deep ? " 16" : " 8"));
            Stage(1, deep, kMethodBruteForce, c.factor, kEscapeAngle);
            ASSERT_EQ(Render(), 0);
            // The plain sample first, then the grid row by row without (0, 0).
            std::vector<std::pair<double, double>> offsets{{0, 0}};
            for (const double dy : c.steps) {
                for (const double dx : c.steps) {
                    if (dx != 0 || dy != 0) offsets.emplace_back(dx, dy);
                }
            }
            ASSERT_EQ(g_samples.atan2_args.size(), offsets.size());
            for (std::size_t k = 0; k < offsets.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "sample " << k);
                const double re = -10000 + offsets[k].first * 20000;
                const double im = -10000 + offsets[k].second * 20000;
                EXPECT_NEAR(g_samples.atan2_args[k].first, 2 * re * im, 1e-3);
                EXPECT_NEAR(g_samples.atan2_args[k].second, re * re - im * im, 1e-3);
            }
        }
    }
}

TEST_F(OversampleTest, TruncatedMeanAndFullChannels) {
    for (const std::int32_t method : {kMethodBruteForce, kMethodEdgeDetect}) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        Stage(1, false, method, 2, kLightnessGradient);
        g_samples.reds = {10, 20, 30, 41};  // the plain sample, then three sub-samples
        ASSERT_EQ(Render(), 0);
        EXPECT_EQ(g_samples.conversions, 4u);
        // red 101 / 4, green 255 in every sample, blue 3 / 4, alpha the layer's full 255.
        EXPECT_EQ(At8(0, 0), (Pixel8{255, 25, 255, 0}));
    }
}

TEST_F(OversampleTest, TransparentLayerPixelsAreNotSampled) {
    Stage(2, false, kMethodBruteForce, 2, kLightnessGradient);
    SetLayerAlpha(0, 0, 0);
    ASSERT_EQ(Render(), 0);
    EXPECT_EQ(g_samples.conversions, 4u);  // all for pixel 1
    EXPECT_EQ(At8(0, 0), (Pixel8{0, 0, 0, 0}));
    EXPECT_EQ(At8(1, 0).alpha, 255);
}

TEST_F(OversampleTest, AFailingThirdSubSampleStopsThePass) {
    for (const std::int32_t method : {kMethodBruteForce, kMethodEdgeDetect}) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        Stage(2, false, method, 2, kLightnessGradient);
        g_samples.fail_at = 2 + 3;  // two plain samples, then the third sub-sample of pixel 0
        EXPECT_EQ(Render(), 0x7300);
        EXPECT_EQ(g_samples.conversions, 5u);
        EXPECT_EQ(Passes().size(), 2u);
    }
}

}  // namespace
}  // namespace zv::test
