// The threads' loop: the oldest task first, until Stop, or until the queue is empty once closed.
#include "imageio/task_threads.h"

#include <system_error>
#include <utility>

namespace zv::tools {

// Runs tasks, taken in queue order, on threads that are added as the tasks come. Start makes the
// first thread, Run queues a task and may add a thread up to most_, and each thread loops in Serve
// until Close or Stop. Close lets the queue run empty; Stop clears it and joins.
TaskThreads::~TaskThreads() { Stop(); }

bool TaskThreads::StartThread(std::string* error) {
    try {
        threads_.emplace_back([this] { Serve(); });
    } catch (const std::exception& e) {  // std::system_error, or no memory for the list
        *error = std::string("cannot start the compression threads: ") + e.what();
        return false;
    }
    return true;
}

bool TaskThreads::Start(int count, std::string* error) {
    most_ = count < 1 ? 1 : static_cast<std::size_t>(count);
    try {
        threads_.reserve(most_);
    } catch (const std::bad_alloc& e) {
        *error = std::string("cannot start the compression threads: ") + e.what();
        return false;
    }
    return StartThread(error);
}

void TaskThreads::Run(std::function<void()> task) {
    bool start_one = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
        // A woken thread stays counted in idle_ until it has the mutex again, so idle_ is held
        // against the whole queue: with one thread idle, a first task gives 1 > 1 and starts none,
        // and a second queued before that thread wakes gives 2 > 1 and starts one.
        start_one = tasks_.size() > idle_ && threads_.size() < most_;
        queued_.notify_one();
    }
    std::string ignored;
    // A failure here costs only speed, as the thread made by Start still takes the task.
    if (start_one) StartThread(&ignored);
}

void TaskThreads::Close() {
    const std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    queued_.notify_all();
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
        if (stopping_ || (closed_ && tasks_.empty())) return;
        if (tasks_.empty()) {
            ++idle_;
            queued_.wait(lock, [this] { return stopping_ || closed_ || !tasks_.empty(); });
            --idle_;
            continue;
        }
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace zv::tools
