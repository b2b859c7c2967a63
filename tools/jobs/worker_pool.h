// Worker processes of `zelvane animate --jobs` and `zelvane render --jobs`: each worker is this
// program run again as `zelvane worker` with the render options, so it loads the module, sets up
// one effect instance once and then renders what it is sent, one job at a time. The module's
// module-wide state allows one render at a time in a process, so parallel work means processes.
// Knows nothing of frames, files or keys: a job is a list of parameter settings, a row range and
// the form of the result.
//
// Wire format, both directions over pipes: messages of a 16-byte header (type, 0, payload length
// as 64 bits, all little-endian) and the payload. Requests go to the worker's descriptor 3,
// replies come from its descriptor 4; its standard output is the caller's standard error, so
// nothing it prints can mix with raw video on standard output. Results may instead go into
// memory that the caller and every worker map (its descriptor 5), see PoolCallbacks::slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jobs/band_plan.h"
#include "session/render_settings.h"

namespace zv::tools {

// What a worker makes of a job's image.
enum class ResultForm : std::uint8_t {
    PngFile,   // writes the PNG file at the request's path, sends no bytes
    ArgbFile,  // writes the .argb file at the request's path, sends no bytes
    RawVideo,  // sends RGBA samples as --raw-video writes them
    ArgbRows,  // sends the rows [top, bottom) of the image in .argb layout
};

// The form in which a worker writes a file of that format.
inline ResultForm FileForm(ImageFormat format) {
    return format == ImageFormat::Argb ? ResultForm::ArgbFile : ResultForm::PngFile;
}

struct WorkRequest {
    std::vector<ParamSetting> settings;  // applied after every parameter is reset
    ResultForm form = ResultForm::ArgbFile;
    std::string path;  // of the file to write
    // Rows of the output image that the host asks to render (its extent), and the rows of the
    // result; -1 for the whole image.
    std::int32_t render_top = -1, render_bottom = -1;
    std::int32_t result_top = -1, result_bottom = -1;
    // RawVideo and ArgbRows: the slot of the shared result memory (PoolCallbacks::slots) to put
    // the bytes in, from slot_offset bytes into it on; -1 to send them through the pipe.
    std::int32_t slot = -1;
    std::int64_t slot_offset = 0;
    // Filled in by the pool: where in the shared memory the bytes go and how many fit there;
    // -1 when they go through the pipe.
    std::int64_t shared_offset = -1;
    std::int64_t shared_capacity = 0;
};

// Makes r the band: its rows are the result, rendered with the rows around them.
inline void SetBand(WorkRequest* r, const Band& band) {
    r->result_top = band.top;
    r->result_bottom = band.bottom;
    r->render_top = band.render_top;
    r->render_bottom = band.render_bottom;
}

struct WorkResult {
    std::vector<unsigned char> bytes;
    // When the worker put the bytes into the job's slot instead: where they lie in this process
    // and how many; bytes is then empty. They stay there until a later job is given the same
    // place, and mapped while shared_keep (or a copy of it) lives, after the pool has returned
    // too.
    const unsigned char* shared = nullptr;
    std::size_t shared_size = 0;
    std::shared_ptr<const void> shared_keep;
    std::int32_t width = 0, height = 0;  // of the whole image
    std::int64_t passes = 0;             // pixel passes of the render
};

// The cores this process may run on (at least 1).
int UsableCores();

// Whether this build can start workers; false with the reason on platforms that cannot.
bool WorkersAvailable(std::string* why);

struct PoolCallbacks {
    // The request of job i, which goes to worker w (0 to workers - 1); called once per job, in
    // order.
    std::function<WorkRequest(std::int64_t job, int worker)> request;
    // Whether job i may go out now (the jobs before it have); null: always. Holding a job back
    // while others run bounds what the caller buffers.
    std::function<bool(std::int64_t job)> ready;
    // Job i is done; false with a reason stops everything.
    std::function<bool(std::int64_t job, WorkResult&& result, std::string* error)> done;
    // Rows done of the rows of job i's render so far; may be null.
    std::function<void(std::int64_t job, std::int32_t done, std::int32_t total)> progress;
    // "frame 12", "rows 0 to 99": how messages name job i.
    std::function<std::string(std::int64_t job)> describe;
    // Job i was running on a worker that died or was stopped, which has ended by now; may be
    // null. What it wrote may be half done.
    std::function<void(std::int64_t job)> abandoned;
    // Shared result memory: `slots` slots of `slot_bytes` bytes each, which every worker maps.
    // A job whose request names a slot puts its bytes there when they fit, instead of sending
    // them through its pipe, so that a frame is neither copied into a pipe nor out of it. The
    // caller gives no slot to a job while an earlier job's bytes there are still wanted, and
    // best gives a worker the slots it had before: a process's first touch of a page costs
    // about as much as copying it through a pipe. 0, or memory the system refuses: every
    // result comes through the pipes.
    int slots = 0;
    std::size_t slot_bytes = 0;
};

// Runs jobs 0 to count - 1 on `workers` processes started with the render options `args`
// (as `zelvane worker ARGS`). True when every job is done and every worker has ended well.
// Otherwise false with one line naming the worker and the job in *error: a worker that
// reported an error, died or ended badly, or a done callback that refused; every other worker
// is then stopped and waited for before it returns.
bool RunOnWorkers(int workers, const std::vector<std::string>& args, std::int64_t count,
                  const PoolCallbacks& callbacks, std::string* error);

inline constexpr int kMaxJobs = 1024;

}  // namespace zv::tools
