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

#include "cli/command_lines.h"
#include "cli/open_session.h"
#include "cli/param_reference.h"
#include "cli/progress_bar.h"
#include "cli/render_options.h"
#include "cli/subcommand.h"
#include "cli/worker_args.h"
#include "imageio/argb_writer.h"
#include "imageio/image_files.h"
#include "imageio/output_file.h"
#include "imageio/png_writer.h"
#include "imageio/queued_row_writer.h"
#include "jobs/band_plan.h"
#include "jobs/in_order.h"
#include "jobs/render_job.h"
#include "jobs/worker_pool.h"
#include "session/pass_neighbours.h"
#include "session/render_session.h"

namespace zv::tools {

// The options of every render, then the frame's own.
const std::vector<BoundOption<RenderCommandLine>> kRenderRows =
    RowsOf(SessionRows(ValueOptions(), {OutputOption(), QuietOption()}),
           {Bound(&RenderCommandLine::jobs, "jobs", "N",
                  "render in bands of rows on N worker processes (default 1: in this process)")});

namespace {

const std::vector<OptionRow> kRenderOptions = OptionRowsOf(kRenderRows);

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
bool RenderInBands(int jobs, const SessionCommandLine& line, const ImageShape& shape,
                   std::int32_t margin, ProgressBar& bar, RowWriter* file_writer,
                   std::size_t* passes, std::string* error) {
    QueuedRowWriter writer(file_writer);
    if (!writer.Start(error)) return false;
    const std::int32_t height = shape.height;
    const std::vector<std::int32_t> tops = BalancedBandTops(height, jobs);
    const auto bands = static_cast<std::int32_t>(tops.size() - 1);
    const auto band_of = [&](std::int64_t band) {
        const auto i = static_cast<std::size_t>(band);
        return BandWithMargin(tops[i], tops[i + 1], height, margin);
    };
    const std::size_t row_bytes = shape.RowBytes();
    WorkDone work;
    std::int64_t done = 0;  // bands, in any order
    InOrder<std::shared_ptr<const PoolResult>> results;
    const auto show = [&] {
        bar.Update(work.Total() / bands,
                   "band " + std::to_string(done) + " of " + std::to_string(bands));
    };
    // Each band's rows go to the file's writer once every band above it is in.
    const auto write = [&](std::int64_t band, std::shared_ptr<const PoolResult> result,
                           std::string* why) {
        ImageRows rows;
        rows.width = shape.width;
        rows.height = band_of(band).bottom - band_of(band).top;
        rows.deep = shape.deep;
        rows.top = result->Data();
        rows.stride = static_cast<std::ptrdiff_t>(row_bytes);
        return writer.Append(rows, result, why);
    };
    PoolCallbacks cb;
    // One slot the size of the frame: each band's rows go where they lie in the frame.
    cb.slots = 1;
    cb.slot_bytes = row_bytes * static_cast<std::size_t>(height);
    cb.header_bytes = kRenderHeaderBytes;
    cb.request = [&](std::int64_t band, int) {
        work.Start(band);
        RenderRequest r;
        r.settings = line.render.params;
        r.form = ResultForm::ArgbRows;
        SetBand(&r, band_of(band));
        return RenderJob(
            r, 0,
            static_cast<std::int64_t>(static_cast<std::size_t>(band_of(band).top) * row_bytes));
    };
    cb.progress = [&](std::int64_t band, std::int32_t rows, std::int32_t total) {
        work.Report(band, total > 0 ? static_cast<double>(rows) / total : 0);
        show();
    };
    cb.describe = [&](std::int64_t band) {
        return "rows " + std::to_string(band_of(band).top) + " to " +
               std::to_string(band_of(band).bottom - 1);
    };
    cb.done = [&](std::int64_t band, PoolResult&& result, std::string* why) {
        const std::size_t size =
            static_cast<std::size_t>(band_of(band).bottom - band_of(band).top) * row_bytes;
        const RenderNumbers numbers = RenderNumbersOf(result);
        if (numbers.width != shape.width || numbers.height != height || result.Size() != size) {
            *why = cb.describe(band) + ": a worker sent rows of another size";
            return false;
        }
        *passes = static_cast<std::size_t>(numbers.passes);
        work.Finish(band, 1);
        ++done;
        results.Put(band, std::make_shared<const PoolResult>(std::move(result)));
        show();
        return results.Release([&](std::int64_t b, std::shared_ptr<const PoolResult> r) {
            return write(b, std::move(r), why);
        });
    };
    return RunOnWorkers(std::min(jobs, bands), SessionArgs(line), bands, cb, error) &&
           writer.Drain(error);
}

int RunRender(const Subcommand& self, const Options& options) {
    RenderCommandLine line;
    std::string error;
    if (!ReadSessionLine(options, kRenderRows, &line, &error)) return UsageError(self, error);
    const RenderOptions& o = line.render;
    int jobs = 1;
    if (!ReadJobs(line.jobs, 1, &jobs, &error)) return UsageError(self, error);
    const auto start = std::chrono::steady_clock::now();
    RenderSession session;
    // With workers this session only checks the command: it fills no layer it never renders.
    if (jobs > 1) session.SetLayerFill(RenderSession::LayerFill::OnDemand);
    bool bad_input = false;
    if (!OpenSessionFromOptions(line, &session, &error, &bad_input)) {
        return bad_input ? InputError(self, error) : Failure(self, error);
    }
    std::vector<std::string> notes;
    if (!session.SetParams(o.params, &error, &notes)) return UsageError(self, "--param " + error);
    PrintNotes(self, notes);

    if (jobs > 1) {
        // The workers load the module themselves; this one only checked the command.
        const std::int32_t width = session.Output().width;
        const std::int32_t height = session.Output().height;
        const std::int32_t margin = NeighbourRows(session, o.high_quality);
        if (!session.Close(&error)) return Failure(self, error);
        WarnLeftovers(session);
        const ImageShape shape{width, height, o.deep};
        OutputFile file;
        if (!file.Open(o.output, &error)) return Failure(self, error);
        const std::unique_ptr<RowWriter> writer = StartImageFile(o.format, &file, shape, &error);
        if (writer == nullptr) return Failure(self, error);
        ProgressBar bar(stderr, !o.quiet && IsTerminal(stderr));
        std::size_t passes = 0;
        const bool rendered =
            RenderInBands(jobs, line, shape, margin, bar, writer.get(), &passes, &error);
        bar.Finish();
        if (!rendered) return Failure(self, error);
        if (!writer->Finish(&error) || !file.Commit(&error)) return Failure(self, error);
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
    if (!rendered) return Failure(self, error);
    // The file is written from the output image itself, before teardown gives it back: a
    // render's peak memory is its two frame images. It replaces the output only after the
    // module's teardown went well, so a module error writes no file.
    const ImageRows frame = RowsOf(session.Output());
    OutputFile file;
    const bool written =
        file.Open(o.output, &error) && WriteImageTo(o.format, &file, frame, &error);
    const std::size_t passes = session.PassCount();
    std::string teardown;
    const bool closed = session.Close(&teardown);
    if (!written) return Failure(self, error);
    if (!closed) return Failure(self, teardown);
    if (!file.Commit(&error)) return Failure(self, error);
    WarnLeftovers(session);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%dx%d, %zu pass%s, %.2f s\n", frame.width, frame.height, passes,
                passes == 1 ? "" : "es", seconds);
    return 0;
}

const std::string kRenderDetails = std::string(kRenderHelpDetails) + R"(
--jobs N splits the frame into bands of rows, rendered by N worker processes, each with its own
module load, and writes the file as the bands come in, while the rest renders; the file is the
same, byte for byte, as with --jobs 1. Where a pass compares neighbouring pixels (Edge Detect,
Edge Highlight, the overlay), each band also renders one row beyond each of its edges. Worth it
for large or slow frames (high quality, Brute Force, high escape limits).
)";

}  // namespace

const Subcommand kRenderCommand = {
    .name = "render",
    .summary = "render one frame of the effect into a PNG or .argb file",
    .usage = "[OPTIONS]",
    .options = kRenderOptions.data(),
    .option_count = static_cast<int>(kRenderOptions.size()),
    .run = RunRender,
    .details = kRenderDetails.c_str(),
    .help_tail = ParameterHelp,
};

}  // namespace zv::tools
