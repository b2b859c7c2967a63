// A probe of the simulated host's maths, built on Linux and for Windows alike so that the two
// builds can be compared value for value: the host's exp, log and atan2 for fixed sets of
// arguments, and the intermediate values of one pixel of the deep view that the render
// comparison uses (centre -0.7435, 0.1314, escape limit 1000, 320 x 240). Not a test: it only
// reports; scripts/compare-host-maths.sh runs and compares both builds.
// Usage: host_maths_probe pixel MAGNIFICATION X Y [--runtime-under-host-word]
//        host_maths_probe results FILE [--runtime-under-host-word]
//        host_maths_probe arguments FILE
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/iterate.h"
#include "engine/render_context.h"
#include "params/param_index.h"
#include "sim/fpu_control.h"
#include "sim/runtime_callbacks.h"
#include "support/fixture_host.h"

namespace zv {
namespace {

std::uint64_t Bits(double d) {
    std::uint64_t u = 0;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

void Print(const char* name, double v) {
    std::printf("%-12s %016" PRIx64 "  %.17g\n", name, Bits(v), v);
}

// With --runtime-under-host-word: the C runtime called directly under the host's word, as the
// host did before its maths ran in the runtime's own state.
bool g_raw = false;

// Every call the context makes into the host's maths, with its argument and result, then the
// view, the pixel's point and its escape count.
int Pixel(double magnification, int x, int y) {
    sim::SetHostFloatingPointState();
    test::FixtureHost f;
    f.utils().exp = [](double a) {
        const double r = g_raw ? std::exp(a) : sim::HostExp(a);
        std::printf("exp(%016" PRIx64 ") = %016" PRIx64 "\n", Bits(a), Bits(r));
        return r;
    };
    f.utils().log = [](double a) {
        const double r = g_raw ? std::log(a) : sim::HostLog(a);
        std::printf("log(%016" PRIx64 ") = %016" PRIx64 "\n", Bits(a), Bits(r));
        return r;
    };
    f.utils().fmod = sim::HostFmod;
    f.utils().atan2 = sim::HostAtan2;
    f.SetLayer(320, 240);
    f.SetSlider(PARAM_MANDEL_X, -0.7435);
    f.SetSlider(PARAM_MANDEL_Y, 0.1314);
    f.SetSlider(PARAM_MANDEL_MAGNIFICATION, magnification);
    f.SetSlider(PARAM_MANDEL_ESCAPE_LIMIT, 1000);
    std::optional<RenderContext> view;
    BuildRenderContext(&f.in(), f.params(), nullptr, false, &view);
    const RenderContext& ctx = *view;
    Print("view_re_min", ctx.view_re_min);
    Print("view_re_max", ctx.view_re_max);
    Print("view_im_min", ctx.view_im_min);
    Print("view_im_max", ctx.view_im_max);
    const PlanePoint p = PixelToPlane(ctx, x, y, 0, 0);
    Print("re", p.re);
    Print("im", p.im);
    std::printf("count        %" PRIu32 "\n",
                IterateReference(ctx.equation_row, 0, 0, p.re, p.im, ctx.escape_limit));
    return 0;
}

// Deterministic arguments: uniform in [lo, hi) from a fixed sequence.
struct Arguments {
    std::uint64_t seed = 42;
    std::uint64_t Next() {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return seed;
    }
    double Uniform(double lo, double hi) {
        return lo + (hi - lo) * (static_cast<double>(Next() >> 11) * 0x1p-53);
    }
    double PositiveFinite() {
        const std::uint64_t b = Next() & 0x7FEFFFFFFFFFFFFFu;
        double d = 0;
        std::memcpy(&d, &b, sizeof d);
        return d;
    }
};

constexpr int kPerSet = 300000;
enum class Function { Exp, Log, Atan2 };
struct Call {
    Function f;
    double x, y;  // y only for atan2(x, y)
};

// Four sets of kPerSet calls: exp over [-40, 0) (the view extents' range), exp over
// [-700, 700), log of positive finite bit patterns, atan2 over [-4, 4) squared.
std::vector<Call> Calls() {
    Arguments a;
    std::vector<Call> calls;
    calls.reserve(4 * kPerSet);
    for (int i = 0; i < kPerSet; ++i) calls.push_back({Function::Exp, a.Uniform(-40, 0), 0});
    for (int i = 0; i < kPerSet; ++i) calls.push_back({Function::Exp, a.Uniform(-700, 700), 0});
    for (int i = 0; i < kPerSet; ++i) calls.push_back({Function::Log, a.PositiveFinite(), 0});
    for (int i = 0; i < kPerSet; ++i) {
        const double y = a.Uniform(-4, 4);
        calls.push_back({Function::Atan2, y, a.Uniform(-4, 4)});
    }
    return calls;
}

bool Write(const char* path, const std::vector<double>& values) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "host_maths_probe: cannot write %s\n", path);
        return false;
    }
    const bool written =
        std::fwrite(values.data(), sizeof(double), values.size(), file) == values.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "host_maths_probe: cannot write %s\n", path);
        return false;
    }
    return true;
}

// The results of Calls() as raw doubles. Through the host's callbacks, or with `raw` the C
// runtime called directly under the host's word, as the host did before its maths ran in the
// runtime's own state.
int Results(const char* path, bool raw) {
    sim::SetHostFloatingPointState();
    double (*exp)(double) = raw ? [](double a) { return std::exp(a); } : sim::HostExp;
    double (*log)(double) = raw ? [](double a) { return std::log(a); } : sim::HostLog;
    double (*atan2)(double, double) =
        raw ? [](double a, double b) { return std::atan2(a, b); } : sim::HostAtan2;
    std::vector<double> out;
    for (const Call& c : Calls()) {
        switch (c.f) {
            case Function::Exp:
                out.push_back(exp(c.x));
                break;
            case Function::Log:
                out.push_back(log(c.x));
                break;
            case Function::Atan2:
                out.push_back(atan2(c.x, c.y));
                break;
        }
    }
    return Write(path, out) ? 0 : 1;
}

// The arguments of Calls() as raw pairs of doubles x, y, for a check of the results elsewhere.
int ArgumentsOut(const char* path) {
    std::vector<double> out;
    for (const Call& c : Calls()) {
        out.push_back(c.x);
        out.push_back(c.y);
    }
    return Write(path, out) ? 0 : 1;
}

}  // namespace
}  // namespace zv

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pixel" && (argc == 5 || argc == 6)) {
        zv::g_raw = argc == 6 && std::string(argv[5]) == "--runtime-under-host-word";
        if (argc == 6 && !zv::g_raw) return 2;
        return zv::Pixel(std::strtod(argv[2], nullptr), std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (mode == "arguments" && argc == 3) return zv::ArgumentsOut(argv[2]);
    if (mode == "results" && (argc == 3 || argc == 4)) {
        const bool raw = argc == 4 && std::string(argv[3]) == "--runtime-under-host-word";
        if (argc == 4 && !raw) return 2;
        return zv::Results(argv[2], raw);
    }
    std::fprintf(stderr,
                 "usage: host_maths_probe pixel MAGNIFICATION X Y [--runtime-under-host-word]\n"
                 "       host_maths_probe results FILE [--runtime-under-host-word]\n"
                 "       host_maths_probe arguments FILE\n");
    return 2;
}
