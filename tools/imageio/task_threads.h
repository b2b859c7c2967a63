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

// A thread is started for a task only when no thread is free for it, and starts on that task:
// a thread made ahead would first sleep and then be woken, which takes as long as a small
// band's compression on a busy machine.
class TaskThreads {
public:
    TaskThreads() = default;
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;
    // Stop().
    ~TaskThreads();

    // Allows up to `count` threads and starts the first. False with a one-line reason, and none
    // left running.
    bool Start(int count, std::string* error);
    // Queues a task, which must not throw; the first thread free runs it, or a new one when
    // there is none and room for one (when a thread cannot be made, those there run it).
    void Run(std::function<void()> task);
    // No more tasks come: the threads end once the queue is empty instead of waiting for more.
    void Close();
    // Drops the tasks not yet started and waits for those running. Safe to call twice.
    void Stop();

private:
    void Serve();
    bool StartThread(std::string* error);

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    bool closed_ = false;
    std::size_t idle_ = 0;  // threads waiting for a task
    // Touched by the owner's thread only, which alone calls Start, Run and Stop.
    std::size_t most_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace zv::tools
