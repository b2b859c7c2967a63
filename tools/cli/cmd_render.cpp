// `zelvane render`. The host's geometry is fixed here so that every host agrees: the layer's
// full-resolution size is --size, the layer and output images are the downsampled size, the
// layer's origin is (0, 0), the extent is the whole output image, the output starts cleared.
// RenderSession (render_session.h) carries it out; the frei0r plug-in and `zelvane animate`
// render through the same code.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imageio/argb_writer.h"
#include "cli/open_session.h"
#include "imageio/output_file.h"
#include "cli/param_reference.h"
#include "imageio/png_writer.h"
#include "cli/progress_bar.h"
#include "imageio/queued_row_writer.h"
#include "cli/render_options.h"
#include "session/render_session.h"
#include "cli/subcommand.h"
#include "cli/worker_args.h"
#include "jobs/worker_pool.h"

namespace zv::tools {
namespace {

constexpr int kExitModule = 1;

int Failure(const std::string& error) {
    std::fprintf(stderr, "zelvane render: %s\n", error.c_str());
    return kExitModule;
}

// The first row of each band, and the frame's height after the last. Rows cost unequally (the
// inside of the set costs the full escape limit), and a band goes to whichever worker is free:
// bands of a third of a worker's share even out most of it, and towards the end each band is
// the rows left shared by the workers, so that the last bands are small and the workers end
// close together. Where the passes compare neighbouring pixels every band costs 2 x
// kBandMargin rows rendered twice, so none is smaller than a sixteenth of a worker's share.
std::vector<std::int32_t> BandTops(std::int32_t height, int jobs) {
    const std::int32_t most = std::max<std::int32_t>(1, (height + 3 * jobs - 1) / (3 * jobs));
    const std::int32_t least = std::max<std::int32_t>(1, height / (16 * jobs));
    std::vector<std::int32_t> tops = {0};
    for (std::int32_t top = 0; top < height;) {
        const std::int32_t left = height - top;
        const std::int32_t shared = std::clamp((left + jobs - 1) / jobs, least, most);
        top += std::min(left, shared);
        tops.push_back(top);
    }
    return tops;
}

// Whether the passes of a render with the session's parameters compare pixels with their
// neighbours: Edge Detect at high quality, Edge Highlight and the overlay outline do, in a
// temporary image the size of the output, so a band needs the rows beyond its edges. The
// plain pass and Brute Force read each pixel's own samples only. True when a parameter cannot
// be found, which costs only the margin.
bool PassesReadNeighbours(RenderSession& session, bool high) {
    const std::uint16_t method = ParamIndexOf("oversample_method");
    const std::uint16_t highlight = ParamIndexOf("edge_highlight");
    const std::uint16_t overlay = ParamIndexOf("overlay");
    if (method == 0 || highlight == 0 || overlay == 0) return true;
    constexpr std::int32_t kEdgeDetect = 1;
    return session.Param(highlight).u.checkbox.value != 0 ||
           session.Param(overlay).u.checkbox.value != 0 ||
           (high && session.Param(method).u.popup.value == kEdgeDetect);
}

void WarnLeftovers(const RenderSession& session) {
    if (const std::string left = session.Leftovers(); !left.empty()) {
        std::fprintf(stderr, "zelvane render: warning: the module left %s\n", left.c_str());
    }
}

// The frame in bands of rows, each rendered by a worker whose images have the whole frame's
// size and geometry: the host asks it for the band and `margin` rows around it where the passes
// compare neighbouring pixels (the output's extent), so every pixel maps to the same point and
// sees the same neighbours as in one render of the whole frame. The workers put the bands' own
// rows into memory shared with this process (or send them through their pipes), and each row
// goes to the file's writer as soon as every row above it is in: the file is written while the
// rest of the frame renders.
bool RenderInBands(int jobs, const Options& options, const RenderOptions& o,
                   const ImageShape& shape, std::int32_t margin, ProgressBar& bar,
                   RowWriter* file_writer, std::size_t* passes, std::string* error) {
    QueuedRowWriter writer(file_writer);
    if (!writer.Start(error)) return false;
    const std::int32_t height = shape.height;
    const std::vector<std::int32_t> tops = BandTops(height, jobs);
    const auto bands = static_cast<std::int32_t>(tops.size() - 1);
    const auto top_of = [&](std::int64_t band) { return tops[static_cast<std::size_t>(band)]; };
    const std::size_t row_bytes = shape.RowBytes();
    std::map<std::int64_t, double> running;
    // Bands done, below a band not yet done.
    std::map<std::int64_t, std::shared_ptr<const WorkResult>> waiting;
    std::int64_t done = 0;
    std::int64_t written = 0;  // bands handed to the writer, from the top
    const auto show = [&] {
        double share = static_cast<double>(done);
        for (const auto& [band, part] : running) share += part;
        bar.Update(share / bands, "band " + std::to_string(done) + " of " + std::to_string(bands));
    };
    const auto write_ready = [&](std::string* why) {
        for (auto it = waiting.begin(); it != waiting.end() && it->first == written;
             it = waiting.erase(it), ++written) {
            const WorkResult& result = *it->second;
            ImageRows rows;
            rows.width = shape.width;
            rows.height = top_of(written + 1) - top_of(written);
            rows.deep = shape.deep;
            rows.top = result.shared != nullptr ? result.shared : result.bytes.data();
            rows.stride = static_cast<std::ptrdiff_t>(row_bytes);
            if (!writer.Append(rows, it->second, why)) return false;
        }
        return true;
    };
    PoolCallbacks cb;
    // One slot the size of the frame: each band's rows go where they lie in the frame.
    cb.slots = 1;
    cb.slot_bytes = row_bytes * static_cast<std::size_t>(height);
    cb.request = [&](std::int64_t band, int) {
        running[band] = 0;
        WorkRequest r;
        r.settings = o.params;
        r.form = ResultForm::ArgbRows;
        SetBand(&r, top_of(band), top_of(band + 1), height, margin);
        r.slot = 0;
        r.slot_offset =
            static_cast<std::int64_t>(static_cast<std::size_t>(top_of(band)) * row_bytes);
        return r;
    };
    cb.progress = [&](std::int64_t band, std::int32_t rows, std::int32_t total) {
        running[band] = total > 0 ? static_cast<double>(rows) / total : 0;
        show();
    };
    cb.describe = [&](std::int64_t band) {
        return "rows " + std::to_string(top_of(band)) + " to " +
               std::to_string(top_of(band + 1) - 1);
    };
    cb.done = [&](std::int64_t band, WorkResult&& result, std::string* why) {
        const std::size_t size =
            static_cast<std::size_t>(top_of(band + 1) - top_of(band)) * row_bytes;
        const std::size_t got = result.shared != nullptr ? result.shared_size : result.bytes.size();
        if (result.width != shape.width || result.height != height || got != size) {
            *why = cb.describe(band) + ": a worker sent rows of another size";
            return false;
        }
        *passes = static_cast<std::size_t>(result.passes);
        running.erase(band);
        ++done;
        show();
        waiting.emplace(band, std::make_shared<const WorkResult>(std::move(result)));
        return write_ready(why);
    };
    return RunOnWorkers(std::min(jobs, bands), SessionArgs(options), bands, cb, error) &&
           writer.Drain(error);
}

int RunRender(const Subcommand& self, const Options& options) {
    RenderOptions o;
    std::string error;
    if (!ReadRenderOptions(options, &o, &error)) return UsageError(self, error);
    int jobs = 1;
    if (!ReadJobs(options, 1, &jobs, &error)) return UsageError(self, error);
    const auto start = std::chrono::steady_clock::now();
    RenderSession session;
    // With workers this session only checks the command: it fills no layer it never renders.
    if (jobs > 1) session.SetLayerFill(RenderSession::LayerFill::OnDemand);
    bool bad_input = false;
    if (!OpenSessionFromOptions(options, o, &session, &error, &bad_input)) {
        return bad_input ? InputError(self, error) : Failure(error);
    }
    if (!session.SetParams(o.params, &error)) return UsageError(self, "--param " + error);

    if (jobs > 1) {
        // The workers load the module themselves; this one only checked the command.
        const std::int32_t width = session.Output().width;
        const std::int32_t height = session.Output().height;
        const std::int32_t margin = PassesReadNeighbours(session, o.high_quality) ? kBandMargin : 0;
        if (!session.Close(&error)) return Failure(error);
        WarnLeftovers(session);
        const ImageShape shape{width, height, o.deep};
        OutputFile file;
        if (!file.Open(o.output, &error)) return Failure(error);
        const std::unique_ptr<RowWriter> writer =
            o.argb ? StartArgb(&file, shape) : StartPng(&file, shape, &error);
        if (writer == nullptr) return Failure(error);
        ProgressBar bar(stderr, !o.quiet && IsTerminal(stderr));
        std::size_t passes = 0;
        const bool rendered =
            RenderInBands(jobs, options, o, shape, margin, bar, writer.get(), &passes, &error);
        bar.Finish();
        if (!rendered) return Failure(error);
        if (!writer->Finish(&error) || !file.Commit(&error)) return Failure(error);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%dx%d, %zu pass%s, %.2f s\n", width, height, passes, passes == 1 ? "" : "es",
                    seconds);
        return 0;
    }

    ProgressBar bar(stderr, !o.quiet && IsTerminal(stderr));
    session.SetProgressListener(
        [&bar](std::int32_t done, std::int32_t total) { bar.Update(done, total); });
    const bool rendered = session.Render(&error);
    bar.Finish();
    if (!rendered) return Failure(error);
    // The file is written from the output image itself, before teardown gives it back: a
    // render's peak memory is its two frame images. It replaces the output only after the
    // module's teardown went well, so a module error writes no file.
    const ImageRows frame = RowsOf(session.Output());
    OutputFile file;
    const bool written = file.Open(o.output, &error) && (o.argb ? WriteArgbTo(&file, frame, &error)
                                                                : WritePngTo(&file, frame, &error));
    const std::size_t passes = session.PassCount();
    std::string teardown;
    const bool closed = session.Close(&teardown);
    if (!written) return Failure(error);
    if (!closed) return Failure(teardown);
    if (!file.Commit(&error)) return Failure(error);
    WarnLeftovers(session);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%dx%d, %zu pass%s, %.2f s\n", frame.width, frame.height, passes,
                passes == 1 ? "" : "es", seconds);
    return 0;
}

// The options of every render, then the frame's own.
const std::vector<OptionRow> kRenderOptions = [] {
    std::vector<OptionRow> rows(kRenderOptionRows, kRenderOptionRows + kRenderOptionCount);
    rows.push_back({"jobs", OptionKind::Integer, "N",
                    "render in bands of rows on N worker processes (default 1: in this process)"});
    return rows;
}();

const std::string kRenderDetails = std::string(kRenderHelpDetails) + R"(
--jobs N splits the frame into bands of rows, rendered by N worker processes, each with its own
module load, and writes the file as the bands come in, while the rest renders; the file is the
same, byte for byte, as with --jobs 1. Where a pass compares neighbouring pixels (Edge Detect,
Edge Highlight, the overlay), each band also renders one row beyond each of its edges. Worth it
for large or slow frames (high quality, Brute Force, high escape limits).
)";

}  // namespace

const Subcommand kRenderCommand = {
    "render",
    "render one frame of the effect into a PNG or .argb file",
    "[OPTIONS]",
    kRenderOptions.data(),
    static_cast<int>(kRenderOptions.size()),
    RunRender,
    kRenderDetails.c_str(),
    ParameterHelp,
};

}  // namespace zv::tools
