// `zelvane render`. The host's geometry is fixed here so that every host agrees: the layer's
// full-resolution size is --size, the layer and output images are the downsampled size, the
// layer's origin is (0, 0), the extent is the whole output image, the output starts cleared.
// RenderSession (render_session.h) carries it out; the frei0r plug-in and `zelvane animate`
// render through the same code.
#include <chrono>
#include <cstdio>
#include <string>

#include "argb_writer.h"
#include "open_session.h"
#include "param_reference.h"
#include "png_writer.h"
#include "progress_bar.h"
#include "render_options.h"
#include "render_session.h"
#include "subcommand.h"

namespace zv::tools {
namespace {

constexpr int kExitModule = 1;

int Failure(const std::string& error) {
    std::fprintf(stderr, "zelvane render: %s\n", error.c_str());
    return kExitModule;
}

int RunRender(const Subcommand& self, const Options& options) {
    RenderOptions o;
    std::string error;
    if (!ReadRenderOptions(options, &o, &error)) return UsageError(self, error);
    const auto start = std::chrono::steady_clock::now();
    RenderSession session;
    if (!OpenSessionFromOptions(options, o, &session, &error)) return Failure(error);
    if (!session.SetParams(o.params, &error)) return UsageError(self, "--param " + error);

    ProgressBar bar(stderr, !o.quiet && IsTerminal(stderr));
    session.SetProgressListener(
        [&bar](std::int32_t done, std::int32_t total) { bar.Update(done, total); });
    const bool rendered = session.Render(&error);
    bar.Finish();
    if (!rendered) return Failure(error);
    // The file is written from the output image itself, before teardown gives it back: a
    // render's peak memory is its two frame images.
    const ImageRows frame = RowsOf(session.Output());
    const bool written =
        o.argb ? WriteArgb(o.output, frame, &error) : WritePng(o.output, frame, &error);
    const std::size_t passes = session.PassCount();
    std::string teardown;
    const bool closed = session.Close(&teardown);
    if (!written) return Failure(error);
    if (!closed) return Failure(teardown);
    if (const std::string left = session.Leftovers(); !left.empty()) {
        std::fprintf(stderr, "zelvane render: warning: the module left %s\n", left.c_str());
    }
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
    ParameterHelp,
};

}  // namespace zv::tools
