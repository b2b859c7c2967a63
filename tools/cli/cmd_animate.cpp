// `zelvane animate`: a frame sequence from keyframes, rendered with one module load and one
// effect instance, written as numbered PNG or .argb files or as raw video on standard output.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/command_lines.h"
#include "cli/frame_selection.h"
#include "cli/keyframes.h"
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
#include "imageio/png_zlib_encoder.h"
#include "imageio/raw_video.h"
#include "imageio/row_writer.h"
#include "jobs/band_plan.h"
#include "jobs/in_order.h"
#include "jobs/render_job.h"
#include "jobs/worker_pool.h"
#include "session/pass_neighbours.h"
#include "session/render_session.h"
#include "text/failure.h"

namespace zv::tools {

// The options of `zelvane render` (its -o default aside), then the animation's own.
const std::vector<BoundOption<AnimateCommandLine>> kAnimateRows = RowsOf(
    SessionRows(ValueOptions(),
                {OutputOption("PATTERN",
                              "file names with one %d for the frame number, .png or .argb "
                              "(default frame_%05d.png)"),
                 QuietOption("no progress bar, and no line on the frames --skip-existing leaves")}),
    {
        Bound(&AnimateCommandLine::frames, "frames", "N",
              "number of frames, 1 to 1000000 (required)"),
        Bound(&AnimateCommandLine::keys, "key", "FRAME:NAME=VALUE[:EASE]",
              "the value of parameter NAME at FRAME (from 0); repeatable (see below)"),
        Bound(&AnimateCommandLine::frame_range, "frame-range", "A-B",
              "render only frames A to B (from 0, both included) of the N; files keep their "
              "numbers"),
        Bound(&AnimateCommandLine::slice, "slice", "K/N",
              "render only the frames f with f mod N = K, K from 0 to N-1 (of the range, if "
              "given)"),
        Bound(&AnimateCommandLine::skip_existing, "skip-existing", "",
              "leave every frame whose file is there, so that a rerun finishes a killed run"),
        Bound(&AnimateCommandLine::raw_video, "raw-video", "",
              "write raw RGBA frames to standard output instead of files"),
        Bound(&AnimateCommandLine::jobs, "jobs", "N",
              "render on N worker processes (default: the cores this process may use; 1: in "
              "this process)"),
    });

namespace {

constexpr long long kMaxFrames = 1000000;

const std::vector<OptionRow> kAnimateOptions = OptionRowsOf(kAnimateRows);

const char kAnimateDetails[] =
    R"(The options before --frames are those of `zelvane render` and mean the same (its --help lists
the --param names and values); --param values hold for every frame that no key of the same
parameter covers.

--key FRAME:NAME=VALUE[:EASE] takes NAME and VALUE as --param does. Between two keys A and B of
a slider or an angle the value is (1 - u) x A + u x B, with t the frame's share of the way from
key A to key B and u by the EASE of key A (default linear):
  linear       u = t
  ease-in      u = t x t
  ease-out     u = t x (2 - t)
  ease-in-out  u = t x t x (3 - 2 x t)
  hold         A until B's frame
A key frame gets its key's value exactly. Magnification is logarithmic already, so a linear
magnification zooms at a steady rate. Popups and checkboxes keep a key's value until the next
key (they take no EASE but hold). Before the first key of a parameter it has the first key's
value, after the last key the last one's.

--frame-range A-B renders frames A to B of the --frames N, with the same keys, so the same
frames as a whole run, and names the files by their numbers in the whole run: commands with
ranges that cover 0 to N-1 make exactly the files of one command (e.g. one range per job of a
render farm; see docs/farm.md).

--slice K/N renders the frames f with f mod N = K (K from 0 to N-1), every N-th frame from
frame K, and names the files as --frame-range does: the slices 0/N to N-1/N together make
exactly the files of one command. Every slice gets deep and shallow frames alike, so N tasks
of a job array end close together, e.g. in a Slurm array of N tasks:
  --slice "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" --jobs "$SLURM_CPUS_PER_TASK"
With --frame-range A-B a slice is the frames of A to B with f mod N = K (by their numbers in
the whole run); a slice may then have no frames, and renders none. Not with --raw-video: a
slice is not a stream.

--skip-existing leaves every frame whose file is there (a file that is not empty, through
links) and says on stderr how many it left (not with --quiet). Files are written whole or not
at all (a temporary file, renamed when complete), so a file that is there is complete, and a
rerun of a killed or requeued task with the same options renders just the frames it lacks.
The files are not read: give each animation a directory of its own.

-o PATTERN names each frame's file: the first %d (with an optional zero flag and width, e.g.
%05d) becomes the frame number from 0; %% is a '%'. With more than one frame the pattern must
have a %d.

--raw-video writes every frame to standard output, rows top to bottom, channels red, green, blue,
alpha: 8 bits each (FFmpeg's rgba), or at --depth 16 16 bits little-endian (rgba64le) scaled as
in the PNG files. An encoder turns it into a video, e.g. for a 1280x720 zoom at 25 frames per
second:

  zelvane animate --size 1280x720 --frames 250 --key 0:mandel_x=-0.743643887 \
      --key 0:mandel_y=0.131825904 --key 0:mandel_magnification=0 \
      --key 249:mandel_magnification=16 --raw-video |
    ffmpeg -f rawvideo -pix_fmt rgba -video_size 1280x720 -framerate 25 -i - \
      -c:v libx264 -pix_fmt yuv420p zoom.mp4

--jobs N renders the frames on N worker processes, each with its own module load and effect
instance set up once, a frame at a time to whichever is free (default: the cores this process
may use; --jobs 1 renders in this process). The frames are the same bytes as with --jobs 1.
Files are written as each frame is done; --raw-video still writes the frames in order, and
holds the workers back while 2 x N frames wait for a slow reader. A worker that fails, dies or
is killed ends the command with a message and status 1: the other workers are stopped and no
file is left half-written. The build for Windows takes --jobs 1 only.

A progress bar for the whole sequence is shown on stderr when it is a terminal: the frames
done of all, the frames per second and the time left. The last line gives the frames, the
size, the seconds and the frames per second (on stderr with --raw-video).
)";

// A file-name pattern with at most one frame number in it.
struct FramePattern {
    std::string before, after;
    bool numbered = false;
    bool zero = false;
    int width = 0;

    std::string Name(std::int64_t frame) const {
        if (!numbered) return before;
        std::string digits = std::to_string(frame);
        if (static_cast<int>(digits.size()) < width) {
            digits.insert(0, static_cast<std::size_t>(width) - digits.size(), zero ? '0' : ' ');
        }
        return before + digits + after;
    }
};

bool ParsePattern(const std::string& text, FramePattern* p, std::string* error) {
    std::string* part = &p->before;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *part += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            *part += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        const bool zero = j < text.size() && text[j] == '0';
        if (zero) ++j;
        int width = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && width < 100) {
            width = width * 10 + (text[j++] - '0');
        }
        if (p->numbered || j >= text.size() || text[j] != 'd' || width > 20) {
            *error =
                "-o takes a pattern with at most one %d (e.g. frame_%05d.png), not " + Quoted(text);
            return false;
        }
        p->numbered = true;
        p->zero = zero;
        p->width = width;
        part = &p->after;
        i = j;
    }
    return true;
}

// What a run renders and where it goes: the frames, by their numbers in the whole sequence, in
// the order they are rendered (and, for raw video, written).
struct Sequence {
    std::vector<std::int64_t> frames;
    std::int64_t count = 0;  // frames.size()
    bool raw = false;
    FramePattern pattern;
    std::function<std::vector<ParamSetting>(std::int64_t frame)> frame_values;

    // The number in the whole sequence of the run's i-th frame.
    std::int64_t Frame(std::int64_t i) const { return frames[static_cast<std::size_t>(i)]; }
};

std::string FramesDone(std::int64_t done, std::int64_t count, double seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "frame %lld of %lld, %.1f fps", static_cast<long long>(done),
                  static_cast<long long>(count), seconds > 0 ? done / seconds : 0.0);
    return text;
}

bool WriteRaw(std::int64_t frame, const unsigned char* bytes, std::size_t size,
              std::string* error) {
    errno = 0;
    if (std::fwrite(bytes, 1, size, stdout) == size && std::fflush(stdout) == 0) return true;
    *error = "cannot write frame " + std::to_string(frame) +
             " to standard output: " + (errno != 0 ? std::strerror(errno) : "a short write");
    return false;
}

// A worker that died while it wrote `path` leaves the temporary file of its OutputFile
// (output_file.h): PATH.XXXXXXXX.part, eight hex digits. Removes each one there is.
void RemoveTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".";
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 13 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 5, 5, ".part") != 0 ||
            name.find_first_not_of("0123456789abcdef", prefix.size()) != name.size() - 5) {
            continue;
        }
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

// The PNG file of the frame before, its bands compressing on the writer's threads while the
// next frame renders: the frame is copied first (the output image becomes the next frame),
// into memory kept from frame to frame. Each file is finished and in place before the next one
// starts; one given up is removed.
class PngBehind {
public:
    // Finishes the file before, then starts the one of `image` at `path`. False with a one-line
    // reason.
    bool Start(const std::string& path, const ImageRows& image, std::string* error) {
        if (!Finish(error)) return false;
        const std::size_t row_bytes = image.RowBytes();
        // Finished, the writer holds none of it: the frame before's copy is free again.
        if (copy_ == nullptr) copy_ = std::make_shared<std::vector<unsigned char>>();
        copy_->resize(row_bytes * static_cast<std::size_t>(image.height));
        for (std::int32_t y = 0; y < image.height; ++y) {
            std::memcpy(copy_->data() + row_bytes * static_cast<std::size_t>(y), image.Row(y),
                        row_bytes);
        }
        ImageRows rows = image;
        rows.top = copy_->data();
        rows.stride = static_cast<std::ptrdiff_t>(row_bytes);
        file_ = std::make_unique<OutputFile>();
        if (file_->Open(path, error)) {
            writer_ = StartPng(file_.get(), ImageShape(rows), error);
        }
        if (writer_ != nullptr && writer_->Append(rows, copy_, error)) return true;
        Drop();
        return false;
    }
    // Waits for the file started last and puts it in place. False with a one-line reason.
    bool Finish(std::string* error) {
        if (writer_ == nullptr) return true;
        const bool done = writer_->Finish(error) && file_->Commit(error);
        Drop();
        return done;
    }

private:
    void Drop() {
        writer_.reset();
        file_.reset();
    }

    std::shared_ptr<std::vector<unsigned char>> copy_;
    std::unique_ptr<OutputFile> file_;
    std::unique_ptr<RowWriter> writer_;  // after file_, so that it goes first
};

// One session renders every frame in turn. PNG files compress while the next frame renders
// where there are threads for it; on one core each is written before the next frame, from the
// output image itself.
bool RenderInProcess(RenderSession& session, const RenderOptions& o, const Sequence& seq,
                     ProgressBar& bar, std::int32_t* width, std::int32_t* height,
                     std::string* error) {
    std::int64_t done = 0;
    session.SetProgressListener([&](std::int32_t rows, std::int32_t total) {
        const double part = total > 0 ? static_cast<double>(rows) / total : 0;
        bar.Update((done + part) / seq.count, FramesDone(done, seq.count, bar.Seconds()));
    });
    const bool behind = !seq.raw && o.format == ImageFormat::Png && PngThreads() > 1;
    PngBehind png;
    for (; done < seq.count; ++done) {
        const std::int64_t frame = seq.Frame(done);
        session.ResetParams();
        if (!session.SetParams(seq.frame_values(frame), error) || !session.Render(error)) {
            *error = "frame " + std::to_string(frame) + ": " + *error;
            // The frame before is whole: its file stays.
            std::string why;
            png.Finish(&why);
            return false;
        }
        *width = session.Output().width;
        *height = session.Output().height;
        if (seq.raw) {
            const std::vector<unsigned char> bytes = RawVideoFrame(RowsOf(session.Output()));
            if (!WriteRaw(frame, bytes.data(), bytes.size(), error)) return false;
            continue;
        }
        const ImageRows image = RowsOf(session.Output());
        const std::string name = seq.pattern.Name(frame);
        if (behind) {
            if (!png.Start(name, image, error)) return false;
            continue;
        }
        // Written from the output image itself, as `zelvane render` writes: no copy.
        if (!WriteImageFile(o.format, name, image, error)) return false;
    }
    return png.Finish(error);
}

// The workers render on every core already: each compresses its PNG files on its share of them
// (ZELVANE_PNG_THREADS, which the workers inherit), unless the user set the count. With a
// worker a core, one thread each: more only took their cores from the others' renders.
void ShareThePngThreads(int jobs) {
#if !defined(_WIN32)  // no workers there
    if (std::getenv("ZELVANE_PNG_THREADS") != nullptr) return;
    const int share = std::max(1, UsableCores() / std::max(jobs, 1));
    setenv("ZELVANE_PNG_THREADS", std::to_string(share).c_str(), 0);
#else
    (void)jobs;
#endif
}

// Raw video ends in bands: each of the last frames (one per worker) is split into this many
// bands of rows, which go to whichever worker is free, so that the workers finish together
// instead of the others idling while one renders the last, often deepest, frame alone.
constexpr std::int32_t kTailBands = 3;

// The jobs of an animation on workers: frames 0 to whole - 1 each whole, then the last `tail`
// frames (one per worker, raw video only) in `bands` bands each.
class AnimationJobs {
public:
    AnimationJobs(const Sequence& seq, std::int32_t height, int jobs)
        : height_(height), bands_(std::min(kTailBands, height)) {
        const std::int64_t tail =
            seq.raw && bands_ > 1 ? std::min<std::int64_t>(jobs, seq.count) : 0;
        whole_ = seq.count - tail;
        count_ = whole_ + tail * bands_;
    }
    std::int64_t Count() const { return count_; }
    std::int32_t Bands() const { return bands_; }
    // The frame (its index in the run) of a job, and its band; -1 for the whole frame.
    std::int64_t FrameOf(std::int64_t job) const {
        return job < whole_ ? job : whole_ + (job - whole_) / bands_;
    }
    std::int32_t BandOf(std::int64_t job) const {
        return job < whole_ ? -1 : static_cast<std::int32_t>((job - whole_) % bands_);
    }
    std::int32_t Top(std::int32_t band) const { return EvenBandTop(height_, band, bands_); }
    std::int32_t Rows(std::int64_t job) const {
        const std::int32_t band = BandOf(job);
        return band < 0 ? height_ : Top(band + 1) - Top(band);
    }
    // The share of a frame a job is.
    double Part(std::int64_t job) const { return BandOf(job) < 0 ? 1.0 : 1.0 / bands_; }

private:
    std::int32_t height_;
    std::int32_t bands_;
    std::int64_t whole_ = 0;
    std::int64_t count_ = 0;
};

// The slots of the shared memory that raw frames lie in, one per frame out or waiting:
// kRawWindow slots of its own for each worker, which it gets whenever one is free, so that a
// worker keeps writing into the pages it has mapped already; another free one when both wait to
// be written.
class RawSlots {
public:
    static constexpr std::int64_t kRawWindow = 2;
    explicit RawSlots(int jobs) {
        for (std::int32_t slot = 0; slot < kRawWindow * jobs; ++slot) free_.insert(slot);
    }
    // The slot of frame f, given to it now for worker `worker` if it has none; -1 if none free
    // (never, while the window holds).
    std::int32_t For(std::int64_t f, int worker) {
        if (const auto held = of_.find(f); held != of_.end()) return held->second;
        if (free_.empty()) return -1;
        const auto own = static_cast<std::int32_t>(kRawWindow * worker);
        auto slot = free_.lower_bound(own);
        if (slot == free_.end() || *slot >= own + kRawWindow) slot = free_.begin();
        of_[f] = *slot;
        const std::int32_t given = *slot;
        free_.erase(slot);
        return given;
    }
    std::int32_t Held(std::int64_t f) const {
        const auto held = of_.find(f);
        return held != of_.end() ? held->second : -1;
    }
    void Free(std::int64_t f) {
        if (const auto held = of_.find(f); held != of_.end()) {
            free_.insert(held->second);
            of_.erase(held);
        }
    }

private:
    std::set<std::int32_t> free_;
    std::map<std::int64_t, std::int32_t> of_;  // raw frames out or waiting, by number
};

// Raw frames put together from their parts, handed on whole in frame order.
class RawFrames {
public:
    // Part `band` (-1: the whole frame) of `bands` of frame f; then every frame now whole from
    // the next one on goes to hand_on(f, parts) -> bool, in order.
    template <typename HandOn>
    bool Arrive(std::int64_t f, std::int32_t band, std::int32_t bands, PoolResult&& part,
                HandOn&& hand_on) {
        Parts& parts = arriving_[f];
        if (parts.parts.empty()) {
            parts.parts.resize(band < 0 ? 1 : static_cast<std::size_t>(bands));
            parts.missing = static_cast<std::int32_t>(parts.parts.size());
        }
        parts.parts[static_cast<std::size_t>(std::max(band, 0))] = std::move(part);
        if (--parts.missing == 0) {
            complete_.Put(f, std::move(parts.parts));
            arriving_.erase(f);
        }
        return complete_.Release(hand_on);
    }
    // The frame written next: every one before it is out.
    std::int64_t Next() const { return complete_.Next(); }

private:
    struct Parts {
        std::int32_t missing = 0;
        std::vector<PoolResult> parts;
    };
    std::map<std::int64_t, Parts> arriving_;
    InOrder<std::vector<PoolResult>> complete_;
};

// The parts of a raw frame to standard output: one run of the slot when they lie there, as they
// do.
bool WriteRawParts(std::int64_t frame, const std::vector<PoolResult>& parts, std::string* why) {
    for (const PoolResult& part : parts) {
        if (!WriteRaw(frame, part.Data(), part.Size(), why)) return false;
    }
    return true;
}

// Frames handed out to worker processes as they become free. Files are written as frames come
// back; raw video is written in frame order, and a frame goes out only while fewer than
// RawSlots::kRawWindow frames per worker wait for the ones before them, so a slow reader holds
// the workers back instead of filling memory. frame: the command's output image, whose size
// every frame has. The bands of a raw frame go into its slot, each at its rows.
bool RenderOnWorkers(int jobs, const std::vector<std::string>& args, const RenderOptions& o,
                     const Sequence& seq, const ImageRows& frame, ProgressBar& bar,
                     std::int32_t* width, std::int32_t* height, std::string* error) {
    const std::int64_t window = RawSlots::kRawWindow * jobs;
    const std::size_t row_bytes = frame.RowBytes();
    const AnimationJobs plan(seq, frame.height, jobs);
    RawSlots slots(jobs);
    RawFrames raw;
    WorkDone work;          // in frames
    std::int64_t done = 0;  // frames
    const auto show = [&] {
        bar.Update(work.Total() / seq.count, FramesDone(done, seq.count, bar.Seconds()));
    };
    PoolCallbacks cb;
    cb.header_bytes = kRenderHeaderBytes;
    cb.request = [&](std::int64_t job, int worker) {
        work.Start(job);
        const std::int64_t f = plan.FrameOf(job);
        const std::int32_t band = plan.BandOf(job);
        RenderRequest r;
        r.settings = seq.frame_values(seq.Frame(f));
        r.form = seq.raw ? ResultForm::RawVideo : FileForm(o.format);
        if (!seq.raw) r.path = seq.pattern.Name(seq.Frame(f));
        if (band >= 0) {
            // The neighbours' rows whatever the passes: the bytes are the same either way.
            SetBand(&r, BandWithMargin(plan.Top(band), plan.Top(band + 1), frame.height,
                                       kNeighbourRows));
        }
        if (!seq.raw) return RenderJob(r);
        const std::int32_t slot = band <= 0 ? slots.For(f, worker) : slots.Held(f);
        const std::int64_t offset =
            slot >= 0 && band > 0
                ? static_cast<std::int64_t>(plan.Top(band)) * static_cast<std::int64_t>(row_bytes)
                : 0;
        return RenderJob(r, slot, offset);
    };
    cb.abandoned = [&](std::int64_t job) {
        if (!seq.raw) RemoveTemporaries(seq.pattern.Name(seq.Frame(plan.FrameOf(job))));
    };
    if (seq.raw) {
        cb.ready = [&](std::int64_t job) { return plan.FrameOf(job) < raw.Next() + window; };
        cb.slots = static_cast<int>(window);
        cb.slot_bytes = RawVideoBytes(frame);
    }
    cb.progress = [&](std::int64_t job, std::int32_t rows, std::int32_t total) {
        work.Report(job, (total > 0 ? static_cast<double>(rows) / total : 0) * plan.Part(job));
        show();
    };
    cb.describe = [&](std::int64_t job) {
        const std::int32_t band = plan.BandOf(job);
        std::string text = "frame " + std::to_string(seq.Frame(plan.FrameOf(job)));
        if (band >= 0) {
            text += " (rows " + std::to_string(plan.Top(band)) + " to " +
                    std::to_string(plan.Top(band + 1) - 1) + ")";
        }
        return text;
    };
    cb.done = [&](std::int64_t job, PoolResult&& result, std::string* why) {
        work.Finish(job, plan.Part(job));
        const RenderNumbers numbers = RenderNumbersOf(result);
        *width = numbers.width;
        *height = numbers.height;
        if (!seq.raw) {  // the worker wrote the file
            ++done;
            show();
            return true;
        }
        if (result.Size() != static_cast<std::size_t>(plan.Rows(job)) * row_bytes) {
            *why = cb.describe(job) + ": a worker sent a frame of another size";
            return false;
        }
        const bool written =
            raw.Arrive(plan.FrameOf(job), plan.BandOf(job), plan.Bands(), std::move(result),
                       [&](std::int64_t n, std::vector<PoolResult> parts) {
                           if (!WriteRawParts(seq.Frame(n), parts, why)) return false;
                           slots.Free(n);
                           ++done;
                           return true;
                       });
        show();
        return written;
    };
    if (!seq.raw && o.format == ImageFormat::Png) ShareThePngThreads(jobs);
    return RunOnWorkers(jobs, args, plan.Count(), cb, error);
}

// What the animation's own options say, checked before the module is loaded.
struct Animation {
    long long frames = 0;
    bool raw = false;
    FramePattern pattern;
    FrameRange range;
    Slice slice;
    bool skip_existing = false;
    std::vector<Key> keys;
};

// False with the usage error in *error.
bool ReadAnimation(const AnimateCommandLine& line, Animation* a, std::string* error) {
    if (!line.frames) return Fail(error, "--frames N is required");
    a->frames = *line.frames;
    if (a->frames < 1 || a->frames > kMaxFrames) {
        return Fail(error, "--frames takes 1 to 1000000, not " + std::to_string(a->frames));
    }
    a->raw = line.raw_video;
    if (a->raw && line.output_given) return Fail(error, "give -o or --raw-video, not both");
    if (a->raw && IsTerminal(stdout)) {
        return Fail(error,
                    "--raw-video writes binary frames; send standard output to a pipe or a file");
    }
    if (!a->raw && !ParsePattern(line.render.output, &a->pattern, error)) return false;
    if (!a->raw && a->frames > 1 && !a->pattern.numbered) {
        return Fail(error, "-o needs a %d for the frame number when there are several frames");
    }
    a->range = FrameRange{0, a->frames - 1};
    if (line.frame_range && !ParseFrameRange(*line.frame_range, a->frames, &a->range, error)) {
        return false;
    }
    if (line.slice && !ParseSlice(*line.slice, &a->slice, error)) return false;
    if (a->raw && line.slice) {
        return Fail(error,
                    "--slice renders every N-th frame, which is no video: give -o PATTERN, not "
                    "--raw-video");
    }
    a->skip_existing = line.skip_existing;
    if (a->raw && a->skip_existing) {
        return Fail(error,
                    "--skip-existing leaves the frames whose files exist, and --raw-video "
                    "writes no files: give -o PATTERN");
    }
    for (const std::string& text : line.keys) {
        Key key;
        if (!ParseKey(text, &key, error)) return false;
        const std::uint16_t index = ParamIndexOf(key.name);
        if (index == 0) {
            return Fail(error, "--key " + Quoted(text) + ": " + UnknownParamError(key.name));
        }
        key.name = ParamNameOf(index);  // one track whichever way the name is spelt
        if (key.frame >= a->frames) {
            return Fail(error, "--key " + Quoted(text) + ": the frames are 0 to " +
                                   std::to_string(a->frames - 1));
        }
        a->keys.push_back(key);
    }
    return true;
}

// One track per keyed parameter; its motion follows the kind the module registered. False
// with the usage error in *error.
bool MakeTracks(RenderSession& session, const std::vector<Key>& keys,
                std::map<std::string, Track>* tracks, std::string* error) {
    for (const Key& key : keys) {
        ParamDef& param = session.Param(ParamIndexOf(key.name));
        const bool linear = param.kind == ParamKind::FloatSlider || param.kind == ParamKind::Angle;
        auto [track, added] =
            tracks->try_emplace(key.name, key.name, linear ? Motion::Linear : Motion::Hold);
        ParamDef trial = param;
        std::string why;
        if (!ApplyParamValue(key.value, &trial, &why)) {
            return Fail(error, "--key " + std::to_string(key.frame) + ":" + key.name + ": " + why);
        }
        if (!track->second.Add(key, error)) return false;
    }
    for (const auto& [name, track] : *tracks) {
        if (const std::string idle = track.IdleEaseWarning(); !idle.empty()) {
            std::fprintf(stderr, "zelvane animate: warning: %s\n", idle.c_str());
        }
    }
    return true;
}

int RunAnimate(const Subcommand& self, const Options& options) {
    AnimateCommandLine line;
    line.render.output = "frame_%05d.png";
    std::string error;
    if (!ReadSessionLine(options, kAnimateRows, &line, &error)) return UsageError(self, error);
    const RenderOptions& o = line.render;
    Animation a;
    if (!ReadAnimation(line, &a, &error)) return UsageError(self, error);
    std::vector<std::int64_t> chosen = SliceFrames(a.range, a.slice);
    const auto selected = static_cast<std::int64_t>(chosen.size());
    const std::int64_t skipped =
        a.skip_existing ? DropExisting(&chosen, [&](std::int64_t f) { return a.pattern.Name(f); })
                        : 0;
    const auto count = static_cast<std::int64_t>(chosen.size());
    int jobs = 1;
    if (!ReadJobs(line.jobs, UsableCores(), &jobs, &error)) return UsageError(self, error);
    jobs = static_cast<int>(std::clamp<std::int64_t>(count, 1, jobs));
    const auto start = std::chrono::steady_clock::now();
    RenderSession session;
    // With workers this session only checks the command: it fills no layer it never renders.
    if (jobs > 1) session.SetLayerFill(RenderSession::LayerFill::OnDemand);
    bool bad_input = false;
    if (!OpenSessionFromOptions(line, &session, &error, &bad_input)) {
        return bad_input ? InputError(self, error) : Failure(self, error);
    }
    std::map<std::string, Track> tracks;
    if (!MakeTracks(session, a.keys, &tracks, &error)) return UsageError(self, error);
    std::vector<std::string> notes;
    if (!session.SetParams(o.params, &error, &notes)) return UsageError(self, "--param " + error);
    PrintNotes(self, notes);
    if (a.skip_existing && !o.quiet) {
        std::fprintf(
            stderr,
            "zelvane animate: %lld of %lld frames skipped, their files exist; %lld to render\n",
            static_cast<long long>(skipped), static_cast<long long>(selected),
            static_cast<long long>(count));
    }

    Sequence seq;
    seq.frames = std::move(chosen);
    seq.count = count;
    seq.raw = a.raw;
    seq.pattern = a.pattern;
    seq.frame_values = [&](std::int64_t f) {
        std::vector<ParamSetting> values = o.params;
        for (const auto& [name, track] : tracks) values.push_back({name, track.ValueAt(f)});
        return values;
    };
    ProgressBar bar(stderr, !o.quiet && IsTerminal(stderr));
    // A run whose frames are all there already still says the size it would render.
    std::int32_t width = session.Output().width, height = session.Output().height;
    if (jobs == 1) {
        if (!RenderInProcess(session, o, seq, bar, &width, &height, &error)) {
            bar.Finish();
            return Failure(self, error);
        }
        bar.Finish();
        if (!session.Close(&error)) return Failure(self, error);
    } else {
        // The workers load the module themselves; this one only checked the command, and
        // knows the size of a frame.
        ImageRows frame = RowsOf(session.Output());
        frame.top = nullptr;  // its size only: the image goes with the session
        if (!session.Close(&error)) return Failure(self, error);
        const bool rendered =
            RenderOnWorkers(jobs, SessionArgs(line), o, seq, frame, bar, &width, &height, &error);
        bar.Finish();
        if (!rendered) return Failure(self, error);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(a.raw ? stderr : stdout, "%lld frames, %dx%d, %.2f s, %.2f frames per second\n",
                 static_cast<long long>(count), width, height, seconds,
                 static_cast<double>(count) / seconds);
    return 0;
}

}  // namespace

const Subcommand kAnimateCommand = {
    .name = "animate",
    .summary = "render a frame sequence from keyframes into numbered images or raw video",
    .usage = "--frames N [--key FRAME:NAME=VALUE[:EASE] ...] [OPTIONS]",
    .options = kAnimateOptions.data(),
    .option_count = static_cast<int>(kAnimateOptions.size()),
    .run = RunAnimate,
    .details = kAnimateDetails,
    .help_tail = ParameterHelp,
};

}  // namespace zv::tools
