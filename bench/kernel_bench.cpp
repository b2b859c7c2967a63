// The kernels on a grid of samples over the default view: the plain loop, the scalar loop with
// cycle detection, and the SIMD lanes, per equation; items are iterations (updates). Long orbits:
// the lanes where every lane is busy to the end and nothing can be cut short.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/evaluate.h"
#include "engine/iterate.h"
#include "engine/iterate_simd.h"
#include "engine/periodic.h"
#include "params/param_index.h"
#include "support/fixture_host.h"

namespace zv {
namespace {

// Mandelbrot samples over the default frame's view at a reduced size.
struct Grid {
    std::vector<double> zr, zi, cr, ci;
    std::size_t size() const { return cr.size(); }
};

Grid DefaultView(int w, int h, double centre_re, double centre_im, double half_im) {
    Grid g;
    const double half_re = (static_cast<double>(w) / h) * half_im;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            g.zr.push_back(0);
            g.zi.push_back(0);
            g.cr.push_back((static_cast<double>(x) / w) * (2 * half_re) + (centre_re - half_re));
            g.ci.push_back((static_cast<double>(y) / h) * (2 * half_im) + (centre_im - half_im));
        }
    }
    return g;
}

const Grid& Frame() {
    static const Grid g = DefaultView(1920, 1080, -0.703, 0, 1.5133);
    return g;
}

// Exponents above 2 escape sooner; a view near the unit disc keeps them busy.
const Grid& FrameFor(std::uint32_t row) {
    static const Grid g2 = Frame();
    static const Grid g = DefaultView(480, 270, 0, 0, 1.2);
    return row == 0 ? g2 : g;
}

constexpr std::uint32_t kLimit = 300;

using ScalarKernel = std::uint32_t (*)(std::uint32_t, double, double, double, double,
                                       std::uint32_t);

// A scalar loop over the grid, one sample after another; items are the plain loop's updates,
// so that the rates of the loops compare.
template <ScalarKernel kernel>
void Scalar(benchmark::State& state) {
    const auto row = static_cast<std::uint32_t>(state.range(0));
    const Grid& g = FrameFor(row);
    std::int64_t iterations = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < g.size(); ++i) {
            iterations += kernel(row, g.zr[i], g.zi[i], g.cr[i], g.ci[i], kLimit);
        }
    }
    state.SetItemsProcessed(iterations);
}

// The plain loop, and the loop with cycle detection.
void Plain(benchmark::State& state) { Scalar<&IterateReference>(state); }
void Periodic(benchmark::State& state) { Scalar<&IteratePeriodic>(state); }

template <LaneSet kSet>
void Lanes(benchmark::State& state) {
    if (!LaneSetAvailable(kSet)) {
        state.SkipWithError("lane set not available");
        return;
    }
    const auto row = static_cast<std::uint32_t>(state.range(0));
    const auto batch = static_cast<std::size_t>(state.range(1));
    const Grid& g = FrameFor(row);
    std::vector<std::uint32_t> counts(g.size());
    std::int64_t iterations = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < g.size(); i += batch) {
            const std::size_t n = std::min(batch, g.size() - i);
            const BatchSamples s{&g.zr[i], &g.zi[i], &g.cr[i], &g.ci[i]};
            IterateBatchWith(kSet, row, s, n, kLimit, &counts[i]);
        }
        for (const std::uint32_t c : counts) iterations += c;
    }
    state.SetItemsProcessed(iterations);
}

// Samples of z^2 that escape after 985 to 1000 updates under the limit 1000, picked from a strip
// just right of the cusp at 1/4: an escaping orbit has no cycle to find and is not known
// inside, so every lane makes every one of its updates, and the lanes of a vector finish within
// a few updates of each other.
constexpr std::uint32_t kLongLimit = 1000;

const Grid& LongOrbits() {
    static const Grid g = [] {
        Grid long_orbits;
        constexpr int kCandidates = 16384;
        for (int i = 0; long_orbits.size() < 8192; i = (i + 1) % kCandidates) {
            const double cr = 0.25 + 9.6e-6 + 0.7e-6 * i / kCandidates;
            const double ci = 1e-7 * (i % 5);
            const std::uint32_t n = IterateReference(0, 0, 0, cr, ci, kLongLimit);
            if (n < 985 || n > kLongLimit) continue;
            long_orbits.zr.push_back(0);
            long_orbits.zi.push_back(0);
            long_orbits.cr.push_back(cr);
            long_orbits.ci.push_back(ci);
        }
        return long_orbits;
    }();
    return g;
}

// The lanes on the long orbits, in batches as the render makes them (64) and larger; items are
// lane updates, that is the plain loop's updates, all of which are made.
template <LaneSet kSet>
void LongOrbitLanes(benchmark::State& state) {
    if (!LaneSetAvailable(kSet)) {
        state.SkipWithError("lane set not available");
        return;
    }
    const auto batch = static_cast<std::size_t>(state.range(0));
    const Grid& g = LongOrbits();
    std::vector<std::uint32_t> counts(g.size());
    std::int64_t updates = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < g.size(); i += batch) {
            const std::size_t n = std::min(batch, g.size() - i);
            const BatchSamples s{&g.zr[i], &g.zi[i], &g.cr[i], &g.ci[i]};
            IterateBatchWith(kSet, 0, s, n, kLongLimit, &counts[i]);
        }
        for (const std::uint32_t c : counts) updates += c;
    }
    state.SetItemsProcessed(updates);
}

// The recording loop (Escape Angle, the orbit overlay), through IterateEquation.
void Recorded(benchmark::State& state) {
    const auto row = static_cast<std::uint32_t>(state.range(0));
    const Grid& g = FrameFor(row);
    test::FixtureHost f;
    f.SetPopup(PARAM_EQUATION, static_cast<std::int32_t>(row) + 1);
    std::optional<RenderContext> view;
    (void)BuildRenderContext(&f.in(), f.params(), nullptr, false, &view);
    const RenderContext& ctx = *view;
    std::vector<OrbitEntry> orbit(kLimit);
    std::int64_t iterations = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < g.size(); i += 7) {
            iterations +=
                IterateEquation(ctx, g.zr[i], g.zi[i], g.cr[i], g.ci[i], kLimit, orbit.data());
        }
    }
    state.SetItemsProcessed(iterations);
}

// EvaluatePoint, one sample at a time, per set choice, with the default palette through the
// fixture host's conversion; items are samples.
void Evaluate(benchmark::State& state) {
    const auto choice = static_cast<std::int32_t>(state.range(0));
    test::FixtureHost f;
    f.SetLayer(1920, 1080);
    f.SetPopup(PARAM_SET_CHOICE, choice);
    f.SetSlider(PARAM_JULIA_X, -0.12);
    f.SetSlider(PARAM_JULIA_Y, 0.74);
    std::optional<RenderContext> view;
    (void)BuildRenderContext(&f.in(), f.params(), nullptr, false, &view);
    const RenderContext& ctx = *view;
    std::int64_t samples = 0;
    for (auto _ : state) {
        for (std::int32_t y = 0; y < 1080; y += 9) {
            for (std::int32_t x = 0; x < 1920; x += 4) {
                const PlanePoint p = PixelToPlane(ctx, x, y, 0, 0);
                Pixel8 px{255, 0, 0, 0};
                benchmark::DoNotOptimize(EvaluatePoint(ctx, p.re, p.im, &px));
                ++samples;
            }
        }
        f.ClearHlsCalls();
    }
    state.SetItemsProcessed(samples);
}

BENCHMARK(Plain)->ArgName("eq")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(Recorded)->ArgName("eq")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(Evaluate)->ArgName("set")->DenseRange(1, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(Periodic)->ArgName("eq")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(Lanes<LaneSet::Sse2>)
    ->ArgNames({"eq", "batch"})
    ->ArgsProduct({{0, 1, 2, 3}, {64}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Lanes<LaneSet::Avx2>)
    ->ArgNames({"eq", "batch"})
    ->ArgsProduct({{0, 1, 2, 3}, {16, 64, 256}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Lanes<LaneSet::Avx512>)
    ->ArgNames({"eq", "batch"})
    ->ArgsProduct({{0, 1, 2, 3}, {64, 256}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LongOrbitLanes<LaneSet::Avx2>)->ArgName("batch")->Arg(64)->Arg(1024);
BENCHMARK(LongOrbitLanes<LaneSet::Avx512>)->ArgName("batch")->Arg(64)->Arg(1024);

}  // namespace
}  // namespace zv

BENCHMARK_MAIN();
