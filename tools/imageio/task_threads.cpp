// The threads' loop: the oldest task first, until Stop.
#include "imageio/task_threads.h"

#include <system_error>
#include <utility>

namespace zv::tools {

TaskThreads::~TaskThreads() { Stop(); }

bool TaskThreads::Start(int count, std::string* error) {
    try {
        threads_.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Serve(); });
    } catch (const std::exception& e) {  // std::system_error, or no memory for the list
        Stop();
        *error = std::string("cannot start the compression threads: ") + e.what();
        return false;
    }
    return true;
}

void TaskThreads::Run(std::function<void()> task) {
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    queued_.notify_one();
}

void TaskThreads::Stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        tasks_.clear();
        queued_.notify_all();
    }
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
    threads_.clear();
}

void TaskThreads::Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (stopping_) return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace zv::tools
