// `zelvane worker`, the worker process of `--jobs` (see worker_pool.h): one render session set
// up from the command's render options, then one reply for every request on descriptor 3 until
// it closes. Not listed in `zelvane --help`; nobody but zelvane itself starts it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#if defined(__linux__)
#include <signal.h>
#include <sys/prctl.h>
#endif

#include "argb_writer.h"
#include "open_session.h"
#include "png_writer.h"
#include "raw_video.h"
#include "render_options.h"
#include "render_session.h"
#include "subcommand.h"
#include "worker_pool.h"
#include "worker_wire.h"

namespace zv::tools {
namespace {

constexpr int kRequestFd = 3;
constexpr int kReplyFd = 4;
constexpr std::chrono::milliseconds kProgressEvery{100};

// The error goes to the command that started this worker; when there is none to tell (a worker
// run by hand), to standard error.
int Fail(const std::string& error) {
    std::string ignored;
    if (!wire::Send(kReplyFd, wire::Type::Failed,
                    std::vector<unsigned char>(error.begin(), error.end()), &ignored)) {
        std::fprintf(stderr, "zelvane worker: %s (zelvane starts its workers itself)\n",
                     error.c_str());
    }
    return 1;
}

// bytes: the result's memory, kept from one request to the next.
bool Serve(RenderSession& session, const WorkRequest& request, std::vector<unsigned char>* bytes,
           std::string* error) {
    session.ResetParams();
    if (!session.SetParams(request.settings, error)) {
        *error = "--param " + *error;
        return false;
    }
    session.SetRows(request.render_top, request.render_bottom);
    auto last = std::chrono::steady_clock::now();
    session.SetProgressListener([&](std::int32_t done, std::int32_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < kProgressEvery) return;
        last = now;
        std::string ignored;
        (void)wire::Send(kReplyFd, wire::Type::Progress, wire::EncodeProgress(done, total),
                         &ignored);
    });
    const bool rendered = session.Render(error);
    session.SetProgressListener(nullptr);
    if (!rendered) return false;

    WorkResult result;
    const World& output = session.Output();
    result.width = output.width;
    result.height = output.height;
    result.passes = static_cast<std::int64_t>(session.PassCount());
    bytes->clear();
    switch (request.form) {
        case ResultForm::ArgbRows:
            *bytes = CopyImage(output, request.result_top, request.result_bottom).bytes;
            break;
        case ResultForm::ArgbFile:
            if (!WriteArgb(request.path, RowsOf(output), error)) return false;
            break;
        case ResultForm::RawVideo:
            RawVideoFrame(RowsOf(output), bytes);
            break;
        case ResultForm::PngFile:
            if (!WritePng(request.path, RowsOf(output), error)) return false;
            break;
    }
    return wire::SendDone(kReplyFd, *bytes, result, error);
}

int RunWorker(const Subcommand& self, const Options& options) {
#if defined(__linux__)
    // A worker outlives no coordinator: it has nobody to send its frames to. TERM at its default,
    // so that the output writer's handler removes the temporary file of a frame in flight before
    // the worker ends.
    signal(SIGTERM, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    RenderOptions o;
    std::string error;
    if (!ReadRenderOptions(options, &o, &error)) return UsageError(self, error);
    RenderSession session;
    session.SetLayerFill(RenderSession::LayerFill::OnDemand);  // a band fills its own rows
    if (!OpenSessionFromOptions(options, o, &session, &error)) return Fail(error);
    std::vector<unsigned char> bytes;
    for (;;) {
        wire::Message m;
        if (!wire::Receive(kRequestFd, &m, &error)) {
            if (!error.empty()) return Fail("the request stream broke: " + error);
            break;
        }
        WorkRequest request;
        if (m.type != wire::Type::Request || !wire::DecodeRequest(m.payload, &request)) {
            return Fail("a malformed request");
        }
        if (!Serve(session, request, &bytes, &error)) return Fail(error);
    }
    if (!session.Close(&error)) {
        std::fprintf(stderr, "zelvane worker: %s\n", error.c_str());
        return 1;
    }
    if (const std::string left = session.Leftovers(); !left.empty()) {
        std::fprintf(stderr, "zelvane worker: warning: the module left %s\n", left.c_str());
    }
    return 0;
}

}  // namespace

const Subcommand kWorkerCommand = {
    "worker",
    "the worker process of --jobs (started by zelvane itself)",
    "[OPTIONS]",
    kRenderOptionRows,
    kRenderOptionCount,
    RunWorker,
    nullptr,
    nullptr,
    true,
};

}  // namespace zv::tools
