// `zelvane render`. The host's geometry is fixed here so that every host agrees: the layer's
// full-resolution size is --size, the layer and output images are the downsampled size, the
// layer's origin is (0, 0), the extent is the whole output image, the output starts cleared.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "argb_writer.h"
#include "host/image_services.h"
#include "host/sim_host.h"
#include "module_option.h"
#include "png_reader.h"
#include "png_writer.h"
#include "progress_bar.h"
#include "render_options.h"
#include "subcommand.h"

namespace zv::tools {
namespace {

constexpr int kExitModule = 1;

int Failure(const std::string& error) {
    std::fprintf(stderr, "zelvane render: %s\n", error.c_str());
    return kExitModule;
}

// A module error: a non-zero code, or a message the module left for the user.
bool ModuleFailed(sim::SimHost& host, ErrCode code, const char* step) {
    const OutData& out = host.Out();
    const bool message = (out.flags & kOutFlagMessage) != 0;
    if (code == 0 && !message) return false;
    std::fprintf(stderr, "zelvane render: %s failed with code %" PRId32 " (0x%" PRIX32 ")", step,
                 code, static_cast<std::uint32_t>(code));
    if (message) {
        std::fprintf(stderr, ": %.*s", kMessageSize, out.message);
    }
    std::fputc('\n', stderr);
    return true;
}

bool SetParams(sim::SimHost& host, const RenderOptions& o, std::string* error) {
    for (const ParamSetting& p : o.params) {
        const std::uint16_t index = ParamIndexOf(p.name);
        if (index >= host.Registry().ListSize()) {
            *error = "the module registered no parameter " + p.name;
            return false;
        }
        std::string why;
        if (!ApplyParamValue(p.value, &host.Param(index), &why)) {
            *error = "--param " + p.name + ": " + why;
            return false;
        }
    }
    return true;
}

ArgbImage CopyOutput(const World& output) {
    ArgbImage image;
    image.width = output.width;
    image.height = output.height;
    image.deep = sim::IsDeepWorld(output);
    image.argb.reserve(static_cast<std::size_t>(output.width) * output.height * 4);
    for (std::int32_t y = 0; y < output.height; ++y) {
        for (std::int32_t x = 0; x < output.width; ++x) {
            if (image.deep) {
                const Pixel16 p = *sim::PixelOf<Pixel16>(output, x, y);
                image.argb.insert(image.argb.end(), {p.alpha, p.red, p.green, p.blue});
            } else {
                const Pixel8 p = *sim::PixelOf<Pixel8>(output, x, y);
                image.argb.insert(image.argb.end(), {p.alpha, p.red, p.green, p.blue});
            }
        }
    }
    return image;
}

// Gives back whatever setup made, as a host does when it is done with the module.
ErrCode TearDown(sim::SimHost& host) {
    ErrCode first = 0;
    const auto run = [&](Command c) {
        const ErrCode e = host.Run(c);
        if (first == 0) first = e;
    };
    if (host.In().instance_data != nullptr) run(Command::SequenceTeardown);
    if (host.In().global_data != nullptr) run(Command::GlobalTeardown);
    return first;
}

int RunRender(const Subcommand& self, const Options& options) {
    RenderOptions o;
    std::string error;
    if (!ReadRenderOptions(options, &o, &error)) return UsageError(self, error);
    AlphaPlane layer_alpha;
    if (!o.layer_png.empty() && !ReadPngAlpha(o.layer_png, &layer_alpha, &error)) {
        return Failure(error);
    }

    sim::SimHost host;
    if (!LoadModule(self, options, host)) return kExitModule;

    InData& in = host.In();
    in.origin_x = 0;
    in.origin_y = 0;
    in.width = o.width;
    in.height = o.height;
    in.downsample_x = o.downsample;
    in.downsample_y = o.downsample;
    in.pixel_aspect = o.pixel_aspect;
    in.quality = o.high_quality ? kQualityHigh : 0;

    const auto start = std::chrono::steady_clock::now();
    host.ClearOut();
    if (ModuleFailed(host, host.SetUpAll(), "setup")) {
        (void)TearDown(host);
        return kExitModule;
    }
    if (!SetParams(host, o, &error)) {
        (void)TearDown(host);
        return UsageError(self, error);
    }

    const std::int32_t width = DownsampledSide(o.width, o.downsample);
    const std::int32_t height = DownsampledSide(o.height, o.downsample);
    const std::uint32_t full = o.deep ? 32768 : 255;
    if (const ErrCode e =
            sim::MakeFrameImages(host, width, height, o.deep, o.alpha_given ? o.alpha : full);
        e != 0) {
        (void)TearDown(host);
        return Failure("the host cannot make a " + std::to_string(width) + "x" +
                       std::to_string(height) + " image");
    }
    if (!o.layer_png.empty()) FillLayerAlpha(host.Param(0).u.layer, layer_alpha);

    sim::ImageServices& images = sim::Images(host);
    ProgressBar bar(stderr, !o.quiet && IsTerminal(stderr));
    images.iteration.SetProgressSink(
        [&bar](std::int32_t done, std::int32_t total) { bar.Update(done, total); });
    images.iteration.ClearCalls();

    host.ClearOut();
    const ErrCode rendered = host.Run(Command::Render);
    bar.Finish();
    images.iteration.SetProgressSink(nullptr);
    const bool failed = ModuleFailed(host, rendered, "render");
    const ArgbImage frame = failed ? ArgbImage{} : CopyOutput(host.Output());
    const std::size_t passes = images.iteration.Calls().size();
    sim::DisposeFrameImages(host);

    host.ClearOut();
    const bool teardown_failed = ModuleFailed(host, TearDown(host), "teardown");
    if (failed || teardown_failed) return kExitModule;
    if (std::string why; !host.Clean(&why)) {
        std::fprintf(stderr, "zelvane render: warning: the module left %s\n", why.c_str());
    }

    const bool written =
        o.argb ? WriteArgb(o.output, frame, &error) : WritePng(o.output, frame, &error);
    if (!written) return Failure(error);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%dx%d, %zu pass%s, %.2f s\n", frame.width, frame.height, passes,
                passes == 1 ? "" : "es", seconds);
    return 0;
}

}  // namespace

const Subcommand kRenderCommand = {
    "render",           "render one frame of the effect into a PNG or .argb file",
    "[OPTIONS]",        kRenderOptionRows,
    kRenderOptionCount, RunRender,
    kRenderHelpDetails,
};

}  // namespace zv::tools
