// The frames of `zelvane view`: rendered in the view's own session (one job), or in bands of
// rows on worker processes started once for the view's life, each with its own module load,
// with the same bytes either way. A frame shows the values as they are when its rendering
// begins; a frame whose values have changed since is dropped as soon as a newer frame is wished
// for, and a worker in the middle of one of its bands finishes the band unseen.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imageio/image_buffer.h"
#include "jobs/worker_pool.h"
#include "session/render_session.h"
#include "session/render_settings.h"

namespace zv::tools {

struct FrameWish {
    Rational downsample{1, 1};
    bool deep = false;
    // A frame of the view, which a newer frame drops; false for a picture that is not the view
    // (the Julia inset), which neither drops nor is dropped.
    bool view = true;
    // Changes the values before they are rendered (the inset's set choice and constant); may be
    // null.
    std::function<void(std::vector<ParamBits>* values)> adjust;
};

struct Frame {
    ArgbImage image;
    std::size_t passes = 0;
    double render_ms = 0;
    std::uint64_t version = 0;  // of the values it shows
};

enum class FrameResult { Made, Superseded, Failed };

class ViewFrames {
public:
    // `module` guards every use of the session, `version` counts the changes of its values;
    // both are the server's and outlive this.
    ViewFrames(RenderSession& session, std::mutex& module,
               const std::atomic<std::uint64_t>& version, const RenderOptions& o);
    ~ViewFrames();

    // Starts `jobs` worker processes of `program` (empty: this program) with the session
    // arguments `args`; 1 starts none. From a thread that lives as long as the view (see
    // WorkerCrew::Start). False with the reason.
    bool Start(int jobs, const std::vector<std::string>& args, const std::string& program,
               std::string* error);
    // Renders a frame of the values as they are now. Superseded: a newer frame was wished for
    // while this one waited or rendered, and the values have changed since it began.
    FrameResult Render(const FrameWish& wish, Frame* frame, std::string* error);
    // Ends the workers and waits for them; false with the reason when one ended badly.
    bool Stop(std::string* error = nullptr);

    int Jobs() const { return jobs_; }
    std::vector<int> WorkerPids() const;

private:
    FrameResult RenderHere(const FrameWish& wish, Frame* frame, std::string* error);
    FrameResult RenderInBands(const FrameWish& wish, std::uint64_t ticket, Frame* frame,
                              std::string* error);
    bool Outdated(std::uint64_t ticket, std::uint64_t version) const;

    RenderSession& session_;
    std::mutex& module_;
    const std::atomic<std::uint64_t>& version_;
    const RenderOptions& o_;
    int jobs_ = 1;
    std::mutex crew_lock_;  // one frame on the workers at a time
    WorkerCrew crew_;
    std::atomic<std::uint64_t> wishes_{0};  // frames of the view wished for so far
};

}  // namespace zv::tools
