// `zelvane worker`, the worker process of `--jobs` (see worker_pool.h): one render session set
// up from the command's render options, then one reply for every request on descriptor 3 until
// it closes. Not listed in `zelvane --help`; nobody but zelvane itself starts it.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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
#include "jobs/worker_pool.h"
#include "jobs/worker_wire.h"
#include "session/render_session.h"

namespace zv::tools {

// A worker's session opens as the command's did; its parameters come with each job.
const std::vector<BoundOption<WorkerCommandLine>> kWorkerRows = SessionRows(ValueOptions(), {});

namespace {

const std::vector<OptionRow> kWorkerOptions = OptionRowsOf(kWorkerRows);

constexpr int kRequestFd = 3;
constexpr int kReplyFd = 4;
constexpr int kSharedFd = 5;
constexpr std::chrono::milliseconds kProgressEvery{100};

// The result memory the command shares with its workers, mapped at the first request that
// names a place in it. Null (results through the pipe) when there is none to map.
class SharedResults {
public:
    ~SharedResults() {
        if (base_ != nullptr) munmap(base_, size_);
    }
    // Where `size` bytes go for a request, or null when they do not fit where it says.
    unsigned char* Place(const WorkRequest& request, std::size_t size) {
        if (request.shared_offset < 0 || request.shared_capacity < 0 ||
            size > static_cast<std::uint64_t>(request.shared_capacity) || !Map()) {
            return nullptr;
        }
        const auto offset = static_cast<std::uint64_t>(request.shared_offset);
        if (offset > size_ || size > size_ - offset) return nullptr;
        return base_ + offset;
    }

private:
    bool Map() {
        if (tried_) return base_ != nullptr;
        tried_ = true;
        struct stat st {};
        if (fstat(kSharedFd, &st) != 0 || st.st_size <= 0) return false;
        void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE,
                       MAP_SHARED, kSharedFd, 0);
        if (p == MAP_FAILED) return false;
        base_ = static_cast<unsigned char*>(p);
        size_ = static_cast<std::size_t>(st.st_size);
        return true;
    }

    bool tried_ = false;
    unsigned char* base_ = nullptr;
    std::size_t size_ = 0;
};

// The error goes to the command that started this worker; when there is none to tell (a worker
// run by hand), to standard error.
int Fail(const std::string& error) {
    std::string ignored;
    if (!wire::Send(kReplyFd, wire::Type::Failed,
                    std::vector<unsigned char>(error.begin(), error.end()), &ignored)) {
        std::fprintf(stderr, "zelvane worker: %s (zelvane starts its workers itself)\n",
                     error.c_str());
    }
    return kFailureStatus;
}

// The rows [*top, *bottom) of an image `height` rows high that a request wants back: its band,
// or every row. False with a reason for a band outside the image.
bool ResultRows(const WorkRequest& request, std::int32_t height, std::int32_t* top,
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

// bytes: the result's memory, kept from one request to the next.
bool Serve(RenderSession& session, const WorkRequest& request, SharedResults& shared,
           std::vector<unsigned char>* bytes, std::string* error) {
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
        case ResultForm::ArgbRows: {
            std::int32_t top = 0, bottom = 0;
            if (!ResultRows(request, output.height, &top, &bottom, error)) return false;
            // Straight into the shared memory where there is room: the command writes its file
            // from there, and the rows cross no pipe.
            const std::size_t size =
                static_cast<std::size_t>(bottom - top) * RowsOf(output).RowBytes();
            if (unsigned char* place = shared.Place(request, size)) {
                CopyRows(output, top, bottom, place);
                result.shared_size = size;
            } else {
                *bytes = CopyImage(output, top, bottom).bytes;
            }
            break;
        }
        case ResultForm::ArgbFile:
            if (!WriteArgb(request.path, RowsOf(output), error)) return false;
            break;
        case ResultForm::RawVideo: {
            // Straight into the shared memory where there is room: the command writes it out
            // from there, and the frame crosses no pipe.
            ImageRows rows = RowsOf(output);
            std::int32_t top = 0, bottom = 0;
            if (!ResultRows(request, rows.height, &top, &bottom, error)) return false;
            rows.top = rows.Row(top);
            rows.height = bottom - top;
            const std::size_t size = RawVideoBytes(rows);
            if (unsigned char* place = shared.Place(request, size)) {
                RawVideoFrame(rows, place);
                result.shared_size = size;
            } else {
                RawVideoFrame(rows, bytes);
            }
            break;
        }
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
    WorkerCommandLine line;
    std::string error;
    if (!ReadSessionLine(options, kWorkerRows, &line, &error)) return UsageError(self, error);
    RenderSession session;
    session.SetLayerFill(RenderSession::LayerFill::OnDemand);  // a band fills its own rows
    if (!OpenSessionFromOptions(line, &session, &error)) return Fail(error);
    std::vector<unsigned char> bytes;
    SharedResults shared;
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
        if (!Serve(session, request, shared, &bytes, &error)) return Fail(error);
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
