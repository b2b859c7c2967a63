// The batch set-up in lanes gives the bits of the scalar mapping and start computation, in
// every lane set this processor has: PixelToPlane's real parts for whole columns and sub-pixel
// offsets on views at the ends of the geometry, and every set choice's z0 and c over points
// where the inversion divides by zero, overflows, underflows or meets NaN and signed zeros.
// Batches of every length up to a few vectors show the padded last vector.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/iterate_simd.h"
#include "engine/render_context.h"
#include "engine/sample_start.h"
#include "params/param_index.h"
#include "support/fixture_host.h"

namespace zv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// Bit for bit, except that any NaN is any other: which operand's NaN an addition passes on is
// the compiler's choice (it may swap the operands of an addition in a vector), and a NaN in a
// start makes the orbit NaN by its first iterate whatever its bits, so no count can tell.
bool Same(double a, double b) {
    if (a != a && b != b) return true;
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

const char* Name(LaneSet set) {
    switch (set) {
        case LaneSet::Sse2:
            return "Sse2";
        case LaneSet::Avx2:
            return "Avx2";
        case LaneSet::Avx512:
            return "Avx512";
    }
    return "?";
}

class SetUpLanes : public testing::TestWithParam<LaneSet> {
protected:
    void SetUp() override {
        if (!LaneSetAvailable(GetParam())) {
            GTEST_SKIP() << Name(GetParam())
                         << " lanes: this processor or build has none, so they are not tested here";
        }
    }
};

TEST_P(SetUpLanes, ColumnsMapAsPixelToPlane) {
    const struct {
        const char* name;
        std::int32_t origin_x;
        std::int32_t width;
        double centre_x;
        double magnification;
    } views[] = {
        {"default", 0, 1920, -0.703, 0},
        {"origin far left", INT32_MIN + 100, 333, 0.25, 50},
        {"origin far right", INT32_MAX - 200, 150, -1.5, -29},
        {"deepest zoom", 17, 7, 1e7, 100},
        {"one column", 3, 1, 0, 0},
        {"centre NaN", 0, 64, kNaN, 0},
        {"centre huge", 0, 64, kMax, -29},
    };
    // Whole columns (the plain pass) and the sub-pixel offsets of factors 3 and 16.
    std::vector<std::vector<double>> offsets;
    offsets.emplace_back();
    for (int i = 0; i < 70; ++i) offsets.back().push_back(i);
    for (const int factor : {3, 16}) {
        offsets.emplace_back();
        double d = 0;
        for (int i = 0; i < factor; ++i) {
            offsets.back().push_back(d);
            d += 1.0 / (factor + 1);
        }
    }
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        test::FixtureHost f;
        f.SetLayer(v.width, 9);
        f.SetOrigin(v.origin_x, 0);
        f.SetSlider(PARAM_MANDEL_X, v.centre_x);
        f.SetSlider(PARAM_MANDEL_MAGNIFICATION, v.magnification);
        std::optional<RenderContext> view;
        (void)BuildRenderContext(&f.in(), f.params(), nullptr, false, &view);
        const RenderContext& ctx = *view;
        const PlaneAxis axis{static_cast<double>(ctx.origin_x),
                             PixelSpan(ctx.origin_x, ctx.limit_x),
                             ctx.view_re_max - ctx.view_re_min, ctx.view_re_min};
        for (const std::vector<double>& d : offsets) {
            const bool whole = d.size() == 70;
            for (std::size_t n = 1; n <= d.size(); ++n) {
                // The base column, and for whole columns base + i, stay below the limit.
                const std::int32_t base = whole ? ctx.origin_x : ctx.limit_x - 1;
                std::vector<double> got(n);
                for (std::size_t i = 0; i < n; ++i) got[i] = base + d[i];
                PlaneCoordinatesWith(GetParam(), axis, n, got.data());
                for (std::size_t i = 0; i < n; ++i) {
                    const double want =
                        whole ? PixelToPlane(ctx, base + static_cast<std::int32_t>(i), 0, 0, 0).re
                              : PixelToPlane(ctx, base, 0, d[i], 0).re;
                    ASSERT_TRUE(Same(got[i], want))
                        << "n " << n << ", lane " << i << ": " << got[i] << " for " << want;
                }
            }
        }
    }
}

TEST_P(SetUpLanes, StartsAreStartOfsForEverySetChoice) {
    const double values[] = {0.0,   -0.0,  1.0,    -0.5, 0.3,  1e-160, -1e-170,
                             kTiny, 1e160, -1e200, kMax, kInf, -kInf,  kNaN};
    std::vector<PlanePoint> points;
    for (const double re : values) {
        for (const double im : values) points.push_back({re, im});
    }
    const PlanePoint offsets[] = {{0, 0}, {-0.0, -0.0}, {-0.4, 0.1}, {kNaN, 2}};
    for (std::int32_t choice = 1; choice <= 6; ++choice) {
        for (const PlanePoint& offset : offsets) {
            SCOPED_TRACE(testing::Message() << "set choice " << choice << ", offset " << offset.re
                                            << ", " << offset.im);
            const SampleInputs in{choice, {-0.0, 0.74}, {-0.703, -0.0}, offset, 1, false};
            for (std::size_t n : {std::size_t{1}, std::size_t{5}, std::size_t{8}, std::size_t{9},
                                  std::size_t{17}, points.size()}) {
                std::vector<double> zr(n, 7), zi(n, 7), cr(n), ci(n);
                for (std::size_t i = 0; i < n; ++i) {
                    cr[i] = points[i].re;
                    ci[i] = points[i].im;
                }
                BatchStartsWith(GetParam(), in, n, {zr.data(), zi.data(), cr.data(), ci.data()});
                for (std::size_t i = 0; i < n; ++i) {
                    const SampleStart want = StartOf(in, points[i]);
                    ASSERT_TRUE(Same(zr[i], want.z0.re) && Same(zi[i], want.z0.im) &&
                                Same(cr[i], want.c.re) && Same(ci[i], want.c.im))
                        << "n " << n << ", point (" << points[i].re << ", " << points[i].im
                        << "): z0 (" << zr[i] << ", " << zi[i] << ") c (" << cr[i] << ", " << ci[i]
                        << ") for z0 (" << want.z0.re << ", " << want.z0.im << ") c (" << want.c.re
                        << ", " << want.c.im << ")";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLaneSet, SetUpLanes, testing::ValuesIn(kLaneSets),
                         [](const testing::TestParamInfo<LaneSet>& info) {
                             return std::string(Name(info.param));
                         });

}  // namespace
}  // namespace zv
