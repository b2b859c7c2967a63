// A few threads that run queued tasks, owned by the object that starts them: the PNG encoder
// compresses the bands of an image on them while the rows below are still coming.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::tools {

class TaskThreads {
public:
    TaskThreads() = default;
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;
    // Stop().
    ~TaskThreads();

    // Starts `count` threads. False with a one-line reason, and none left running.
    bool Start(int count, std::string* error);
    // Queues a task, which must not throw; the first thread free runs it.
    void Run(std::function<void()> task);
    // Drops the tasks not yet started and waits for those running. Safe to call twice.
    void Stop();

private:
    void Serve();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zv::tools
