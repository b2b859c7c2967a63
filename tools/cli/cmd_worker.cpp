// `zelvane worker`, the worker process of `--jobs` (see worker_pool.h): one render session set
// up from the command's render options, then the render jobs (render_job.h) the command sends,
// one at a time, until it ends them (worker_serve.h). Not listed in `zelvane --help`; nobody but
// zelvane itself starts it.
#include <cstdio>
#include <string>

#if defined(__linux__)
#include <signal.h>
#include <sys/prctl.h>
#endif

#include "cli/command_lines.h"
#include "cli/open_session.h"
#include "cli/render_options.h"
#include "cli/subcommand.h"
#include "imageio/argb_writer.h"
#include "imageio/png_writer.h"
#include "imageio/raw_video.h"
#include "jobs/render_job.h"
#include "jobs/worker_serve.h"
#include "session/render_session.h"

namespace zv::tools {

// A worker's session opens as the command's did; its parameters come with each job.
const std::vector<BoundOption<WorkerCommandLine>> kWorkerRows = SessionRows(ValueOptions(), {});

namespace {

const std::vector<OptionRow> kWorkerOptions = OptionRowsOf(kWorkerRows);

// The error goes to the command that started this worker; when there is none to tell (a worker
// run by hand), to standard error.
int Fail(const std::string& error) {
    if (!SendFailure(error)) {
        std::fprintf(stderr, "zelvane worker: %s (zelvane starts its workers itself)\n",
                     error.c_str());
    }
    return kFailureStatus;
}

// The rows [*top, *bottom) of an image `height` rows high that a request wants back: its band,
// or every row. False with a reason for a band outside the image.
bool ResultRows(const RenderRequest& request, std::int32_t height, std::int32_t* top,
                std::int32_t* bottom, std::string* error) {
    *top = 0;
    *bottom = height;
    if (request.result_top < 0) return true;
    if (request.result_top >= request.result_bottom || request.result_bottom > height) {
        *error = "a band of rows outside the frame";
        return false;
    }
    *top = request.result_top;
    *bottom = request.result_bottom;
    return true;
}

// The image of the session's last render as the request wants it: rows or raw video into the
// shared memory where there is room, or sent through the pipe; or a file written.
bool Deliver(const RenderRequest& request, const World& output, WorkerJob& job,
             std::string* error) {
    switch (request.form) {
        case ResultForm::ArgbRows: {
            std::int32_t top = 0, bottom = 0;
            if (!ResultRows(request, output.height, &top, &bottom, error)) return false;
            // Straight into the shared memory where there is room: the command writes its file
            // from there, and the rows cross no pipe.
            const std::size_t size =
                static_cast<std::size_t>(bottom - top) * RowsOf(output).RowBytes();
            if (unsigned char* place = job.SharedRoom(size)) {
                CopyRows(output, top, bottom, place);
            } else {
                job.Bytes() = CopyImage(output, top, bottom).bytes;
            }
            return true;
        }
        case ResultForm::ArgbFile:
            return WriteArgb(request.path, RowsOf(output), error);
        case ResultForm::RawVideo: {
            // Straight into the shared memory where there is room: the command writes it out
            // from there, and the frame crosses no pipe.
            ImageRows rows = RowsOf(output);
            std::int32_t top = 0, bottom = 0;
            if (!ResultRows(request, rows.height, &top, &bottom, error)) return false;
            rows.top = rows.Row(top);
            rows.height = bottom - top;
            if (unsigned char* place = job.SharedRoom(RawVideoBytes(rows))) {
                RawVideoFrame(rows, place);
            } else {
                RawVideoFrame(rows, &job.Bytes());
            }
            return true;
        }
        case ResultForm::PngFile:
            return WritePng(request.path, RowsOf(output), error);
    }
    return true;
}

bool Serve(RenderSession& session, WorkerJob& job, std::string* error) {
    RenderRequest request;
    if (!DecodeRenderRequest(job.Request(), &request)) {
        *error = "a malformed request";
        return false;
    }
    session.ResetParams();
    if (!session.SetParams(request.settings, error)) {
        *error = "--param " + *error;
        return false;
    }
    if (!session.SetValues(request.values, error)) return false;
    // A job of another geometry than the command's (the view's drafts) makes the images anew;
    // the next job of the command's own makes them back.
    const bool geometry = request.downsample.num != 0;
    if (geometry && (request.downsample.num < 0 || request.downsample.den == 0)) {
        *error = "a downsample factor of no frame";
        return false;
    }
    if (!(geometry ? session.SetFrameGeometry(request.downsample, request.deep, error)
                   : session.ResetFrameGeometry(error))) {
        return false;
    }
    session.SetRows(request.render_top, request.render_bottom);
    session.SetProgressListener(
        [&](std::int32_t done, std::int32_t total) { job.Progress(done, total); });
    const bool rendered = session.Render(error);
    session.SetProgressListener(nullptr);
    if (!rendered) return false;
    const World& output = session.Output();
    job.SetHeader(EncodeRenderNumbers({.width = output.width,
                                       .height = output.height,
                                       .passes = static_cast<std::int64_t>(session.PassCount())}));
    return Deliver(request, output, job, error);
}

int RunWorker(const Subcommand& self, const Options& options) {
#if defined(__linux__)
    // A worker outlives no coordinator: it has nobody to send its frames to. TERM at its default,
    // so that the output writer's handler removes the temporary file of a frame in flight before
    // the worker ends.
    signal(SIGTERM, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    WorkerCommandLine line;
    std::string error;
    if (!ReadSessionLine(options, kWorkerRows, &line, &error)) return UsageError(self, error);
    RenderSession session;
    session.SetLayerFill(RenderSession::LayerFill::OnDemand);  // a band fills its own rows
    if (!OpenSessionFromOptions(line, &session, &error)) return Fail(error);
    if (!ServeJobs([&](WorkerJob& job, std::string* why) { return Serve(session, job, why); },
                   &error)) {
        return Fail(error);
    }
    if (!session.Close(&error)) {
        std::fprintf(stderr, "zelvane worker: %s\n", error.c_str());
        return kFailureStatus;
    }
    if (const std::string left = session.Leftovers(); !left.empty()) {
        std::fprintf(stderr, "zelvane worker: warning: the module left %s\n", left.c_str());
    }
    return 0;
}

}  // namespace

const Subcommand kWorkerCommand = {
    .name = "worker",
    .summary = "the worker process of --jobs (started by zelvane itself)",
    .usage = "[OPTIONS]",
    .options = kWorkerOptions.data(),
    .option_count = static_cast<int>(kWorkerOptions.size()),
    .run = RunWorker,
    .hidden = true,
};

}  // namespace zv::tools
