// Whole renders through FilterMain on the dynamically loaded module, with the simulated host:
// the module with its fast paths and the reference build without them, on the frames that
// matter for speed. Counters: ms per frame (the time column: the render command alone, on
// images made before), iterations per second where the frame is one plain pass or a
// brute-force pass (iterations as the plain loop counts them, including those a detected cycle
// saves), and the peak memory of a 3840 x 2160 render, in process and as the whole
// `zelvane render` command.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/iterate_simd.h"
#include "engine/render_context.h"
#include "engine/sample_start.h"
#include "module_render.h"
#include "support/fixture_host.h"

namespace zv {
namespace {

using test::FrameSetup;
using test::ModuleRender;

struct Frame {
    const char* name;
    FrameSetup setup;
    bool count_iterations;  // one plain pass, or a brute-force pass after it
};

FrameSetup Sized(std::int32_t w, std::int32_t h,
                 std::vector<std::pair<std::uint16_t, double>> params, bool high = false,
                 bool deep = false) {
    FrameSetup f;
    f.width = w;
    f.height = h;
    f.deep = deep;
    f.high_quality = high;
    f.params = std::move(params);
    return f;
}

const std::vector<Frame>& Frames() {
    static const std::vector<Frame> frames = {
        {"default_limit300", Sized(1920, 1080, {}), true},
        {"default_limit1000", Sized(1920, 1080, {{PARAM_MANDEL_ESCAPE_LIMIT, 1000}}), true},
        {"inside_heavy_limit10000",
         Sized(640, 360,
               {{PARAM_MANDEL_X, -0.5},
                {PARAM_MANDEL_Y, 0},
                {PARAM_MANDEL_MAGNIFICATION, 0},
                {PARAM_MANDEL_ESCAPE_LIMIT, 10000}}),
         true},
        {"zoomed_boundary_limit1000",
         Sized(1920, 1080,
               {{PARAM_MANDEL_X, -0.743643887037151},
                {PARAM_MANDEL_Y, 0.13182590420533},
                {PARAM_MANDEL_MAGNIFICATION, 30},
                {PARAM_MANDEL_ESCAPE_LIMIT, 1000}}),
         true},
        {"high_edge_detect", Sized(1920, 1080, {{PARAM_OVERSAMPLE_METHOD, 1}}, true), false},
        {"high_brute_force4",
         Sized(1920, 1080, {{PARAM_OVERSAMPLE_METHOD, 2}, {PARAM_OVERSAMPLE_FACTOR, 4}}, true),
         true},
        {"default_16bit", Sized(1920, 1080, {}, false, true), true},
        // Every sample escapes after two updates, so the frame's time is the per-pixel chain
        // outside the lanes: the host's loop and callback, the kept count, the palette and the
        // host's conversion (the ns_per_pixel counter).
        {"escape_at_once",
         Sized(1920, 1080,
               {{PARAM_MANDEL_X, 1000}, {PARAM_MANDEL_Y, 1000}, {PARAM_MANDEL_MAGNIFICATION, 50}}),
         false},
        {"escape_angle", Sized(1920, 1080, {{PARAM_PALETTE, 5}}), false},
    };
    return frames;
}

// The iterations the plain loop makes for a frame: every pixel once, and the N x N - 1
// sub-samples of each at high quality with Brute Force. Counted in process with the engine's
// own mapping and the lanes, whose counts are the plain loop's.
std::int64_t PlainIterations(const FrameSetup& setup) {
    test::FixtureHost f;
    f.SetLayer(setup.width, setup.height, setup.deep);
    for (const auto& [index, value] : setup.params) {
        if (index == PARAM_OVERSAMPLE_METHOD) {
            f.SetPopup(index, static_cast<std::int32_t>(value));
        } else {
            f.SetSlider(index, value);
        }
    }
    std::optional<RenderContext> view;
    (void)BuildRenderContext(&f.in(), f.params(), nullptr, false, &view);
    const RenderContext& ctx = *view;
    const bool brute = setup.high_quality && ReadParam(ctx, PARAM_OVERSAMPLE_METHOD) == 2;
    const std::int32_t n = brute ? ctx.oversample_factor : 1;
    // A row of samples at a time, so that a brute-force frame needs no gigabyte of starts.
    std::vector<double> zr, zi, cr, ci;
    std::vector<std::uint32_t> counts;
    std::int64_t sum = 0;
    for (std::int32_t y = 0; y < setup.height; ++y) {
        zr.clear();
        zi.clear();
        cr.clear();
        ci.clear();
        for (std::int32_t x = 0; x < setup.width; ++x) {
            double dy = 0;
            for (std::int32_t j = 0; j < n; ++j) {
                double dx = 0;
                for (std::int32_t i = 0; i < n; ++i) {
                    const SampleStart s =
                        StartOf(CurrentInputs(ctx), PixelToPlane(ctx, x, y, dx, dy));
                    zr.push_back(s.z0.re);
                    zi.push_back(s.z0.im);
                    cr.push_back(s.c.re);
                    ci.push_back(s.c.im);
                    dx += ctx.oversample_step;
                }
                dy += ctx.oversample_step;
            }
        }
        counts.resize(zr.size());
        IterateBatch(0, {zr.data(), zi.data(), cr.data(), ci.data()}, zr.size(), ctx.escape_limit,
                     counts.data());
        for (const std::uint32_t c : counts) sum += c;
    }
    return sum;
}

void RenderFrame(benchmark::State& state, const char* module, const Frame& frame) {
    ModuleRender r(module);
    if (!r.Ok()) {
        state.SkipWithError(r.Error().c_str());
        return;
    }
    // The frame's images are made once, as a host keeps its buffers between frames: only the
    // render command is timed, with the module's own temporary images inside it.
    if (r.Prepare(frame.setup) != 0) {
        state.SkipWithError("the host cannot make the frame's images");
        return;
    }
    for (auto _ : state) {
        if (r.RenderPrepared() != 0) {
            state.SkipWithError("render failed");
            return;
        }
    }
    const double pixels = static_cast<double>(frame.setup.width) * frame.setup.height;
    state.counters["ns_per_pixel"] =
        benchmark::Counter(pixels * static_cast<double>(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (frame.count_iterations) {
        const double per_frame = static_cast<double>(PlainIterations(frame.setup));
        state.counters["iterations_per_s"] = benchmark::Counter(
            per_frame * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
}

// Peak resident memory of a 3840 x 2160 render: the high-water mark is reset before it and
// read after it (VmHWM), so what earlier benchmarks used does not count.
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void PeakMemory4k(benchmark::State& state, const char* module) {
    ModuleRender r(module);
    double peak = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";
        (void)r.Render(Sized(3840, 2160, {}), nullptr);
        peak = PeakMiB();
    }
    state.counters["peak_rss_MiB"] = peak;
}

// The peak resident memory of the whole `zelvane render` process for a 3840 x 2160 frame,
// against its two frame images (layer and output); the file goes to a temporary directory.
void CommandPeakMemory4k(benchmark::State& state, const char* format) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelvane_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string output = (dir / (std::string("frame.") + format)).string();
    double peak = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
            execl(ZELVANE_TOOL_PATH, ZELVANE_TOOL_PATH, "render", "--quiet", "--size", "3840x2160",
                  "-o", output.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("zelvane render failed");
            break;
        }
        peak = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    }
    std::filesystem::remove_all(dir);
    state.counters["peak_rss_MiB"] = peak;
    state.counters["images_MiB"] = 2.0 * 3840 * 2160 * 4 / (1024.0 * 1024.0);
}

const bool kRegistered = [] {
    for (const Frame& f : Frames()) {
        benchmark::RegisterBenchmark((std::string("Frame/fast/") + f.name).c_str(), RenderFrame,
                                     ZELVANE_MODULE_PATH, f)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    for (const Frame& f : Frames()) {
        benchmark::RegisterBenchmark((std::string("Frame/plain/") + f.name).c_str(), RenderFrame,
                                     ZELVANE_REFERENCE_MODULE_PATH, f)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("Frame/fast/peak_memory_3840x2160", PeakMemory4k,
                                 ZELVANE_MODULE_PATH)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    for (const char* format : {"png", "argb"}) {
        benchmark::RegisterBenchmark(
            (std::string("Command/render_") + format + "_peak_memory_3840x2160").c_str(),
            CommandPeakMemory4k, format)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
}  // namespace zv

BENCHMARK_MAIN();
