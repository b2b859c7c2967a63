// The OBS source's render thread.
#include "render_thread.h"

#include <pthread.h>

namespace zv::obs {

RenderThread::RenderThread(MakeRenderer make, Deliver deliver, Report report)
    : make_(std::move(make)), deliver_(std::move(deliver)), report_(std::move(report)) {}

RenderThread::~RenderThread() { Stop(); }

void RenderThread::Set(const RenderJob& job) {
    {
        const std::lock_guard guard(lock_);
        job_ = job;
        have_job_ = true;
        dirty_ = true;
        zoom_start_ = std::chrono::steady_clock::now();
    }
    wake_.notify_all();
}

void RenderThread::Start() {
    const std::lock_guard control(control_);
    {
        const std::lock_guard guard(lock_);
        dirty_ = have_job_;
        stop_ = false;
        // Still in its loop: it goes on.
        if (!exited_) {
            wake_.notify_all();
            return;
        }
    }
    // Gone, or ending its renderer: wait for that, then start anew.
    if (thread_.joinable()) thread_.join();
    exited_ = false;
    thread_ = std::thread([this] { Run(); });
}

void RenderThread::RequestStop() {
    {
        const std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
}

void RenderThread::Stop() {
    const std::lock_guard control(control_);
    RequestStop();
    if (thread_.joinable()) thread_.join();
}

void RenderThread::Run() {
    pthread_setname_np(pthread_self(), kName);
    std::unique_ptr<Renderer> renderer = make_();
    std::string last_error;
    auto next = std::chrono::steady_clock::now();
    Frame frame;
    for (;;) {
        RenderJob job;
        double seconds = 0;
        {
            std::unique_lock guard(lock_);
            // A zoom renders its next frame at the next interval, or at once on a change.
            const auto ready = [&] {
                return stop_ || dirty_ ||
                       (have_job_ && job_.zoom_speed != 0 &&
                        std::chrono::steady_clock::now() >= next);
            };
            while (!ready()) {
                if (have_job_ && job_.zoom_speed != 0) {
                    wake_.wait_until(guard, next);
                } else {
                    wake_.wait(guard);
                }
            }
            if (stop_) {
                exited_ = true;  // decided under the lock that Start looks at
                break;
            }
            dirty_ = false;
            job = job_;
            const auto now = std::chrono::steady_clock::now();
            seconds = std::chrono::duration<double>(now - zoom_start_).count();
            next = now + kZoomInterval;
        }
        std::string error;
        if (renderer && renderer->Render(job, job.zoom_speed != 0 ? seconds : 0, &frame, &error)) {
            last_error.clear();
            const std::lock_guard guard(lock_);
            // A frame rendered for a job that has been stopped is dropped.
            if (!stop_) deliver_(frame);
        } else {
            if (!renderer) error = "the renderer could not be made";
            // Told once until another is told: a zoom would repeat it every frame.
            if (error != last_error) report_(error);
            last_error = error;
        }
    }
    renderer.reset();
}

}  // namespace zv::obs
