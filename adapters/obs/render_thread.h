// The OBS source's render thread: it renders the latest job whenever the job changes, and again
// and again while the job zooms, and hands each finished frame on. Rendering never runs on the
// caller's thread (OBS's graphics or UI thread), so a slow frame never holds OBS up; OBS keeps
// showing the last frame handed on until the next one comes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "source_settings.h"

namespace zv::obs {

// A whole frame, rows top to bottom, 4 bytes a pixel: blue, green, red, alpha.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> bgra;
};

// What renders: made on the render thread when it starts and destroyed on it before it ends,
// so that whatever it loads (the module, its instance) lives only while the thread does.
class Renderer {
public:
    virtual ~Renderer() = default;
    // The frame of job at `seconds` of its zoom. False with a one-line reason.
    virtual bool Render(const RenderJob& job, double seconds, Frame* frame, std::string* error) = 0;
};

class RenderThread {
public:
    using MakeRenderer = std::function<std::unique_ptr<Renderer>()>;
    using Deliver = std::function<void(const Frame&)>;
    using Report = std::function<void(const std::string&)>;

    // The thread name, as /proc/PID/task/TID/comm shows it.
    static constexpr char kName[] = "zelvane-render";
    // While a job zooms, frames start at most this often.
    static constexpr std::chrono::milliseconds kZoomInterval{33};

    RenderThread(MakeRenderer make, Deliver deliver, Report report);
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;
    // Stops and joins the thread.
    ~RenderThread();

    // The job to render from now on (its zoom starting now); renders it anew.
    void Set(const RenderJob& job);
    // Starts the thread when it is not running, or keeps it when it was asked to end and has
    // not yet; it renders the job it has, if any.
    void Start();
    // Asks the thread to end after the frame it is rendering, and returns at once: the caller
    // (OBS's graphics thread, when a source is hidden) never waits for a render. The thread then
    // ends the renderer and itself; nothing is handed on once this returns, unless Start comes.
    void RequestStop();
    // RequestStop, then waits for the thread to end.
    void Stop();
    // Whether a thread is there (until Stop, even one that was asked to end).
    bool Running() const { return thread_.joinable(); }

private:
    void Run();

    MakeRenderer make_;
    Deliver deliver_;
    Report report_;
    std::mutex control_;  // Start and Stop, one at a time
    std::mutex lock_;     // what follows, shared with the thread
    std::condition_variable wake_;
    bool stop_ = false;
    bool exited_ = true;  // the thread has left its loop (or there is none)
    bool dirty_ = false;
    bool have_job_ = false;
    RenderJob job_;
    std::chrono::steady_clock::time_point zoom_start_;
    std::thread thread_;
};

}  // namespace zv::obs
