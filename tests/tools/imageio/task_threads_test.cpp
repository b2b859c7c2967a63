// The compression threads: every task queued runs once, on no more threads than allowed; a task
// finds a thread while the others are busy; closed, the threads end once the queue is empty;
// stopped, the tasks not begun are dropped. ThreadSanitizer runs these (label `threads`).
#include "imageio/task_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zv::tools {
namespace {

TEST(TaskThreads, EveryTaskRunsOnceOnNoMoreThreadsThanAllowed) {
    for (const int count : {1, 2, 8}) {
        SCOPED_TRACE(std::to_string(count) + " threads");
        std::mutex mutex;
        std::condition_variable changed;
        std::set<std::thread::id> threads;
        std::vector<int> runs(100, 0);
        int done = 0;
        TaskThreads pool;
        std::string error;
        ASSERT_TRUE(pool.Start(count, &error)) << error;
        for (int i = 0; i < 100; ++i) {
            pool.Run([&, i] {
                const std::lock_guard<std::mutex> lock(mutex);
                threads.insert(std::this_thread::get_id());
                ++runs[static_cast<std::size_t>(i)];
                ++done;
                changed.notify_all();
            });
        }
        pool.Close();
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return done == 100; });
        }
        pool.Stop();
        EXPECT_EQ(runs, std::vector<int>(100, 1));
        EXPECT_LE(threads.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    }
}

// A task that waits for the next one keeps its thread busy: the next gets a thread of its own
// (on one thread the two would wait for each other, here for 10 s, and fail).
TEST(TaskThreads, ATaskThatIsNotFreeGetsAThreadOfItsOwn) {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int met = 0;   // tasks that saw the other running
    int done = 0;  // of all 52
    TaskThreads pool;
    std::string error;
    ASSERT_TRUE(pool.Start(4, &error)) << error;
    const auto meet = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        ++running;
        changed.notify_all();
        if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == 2; })) ++met;
        ++done;
        changed.notify_all();
    };
    pool.Run(meet);
    pool.Run(meet);
    for (int i = 0; i < 50; ++i) {
        pool.Run([&] {
            const std::lock_guard<std::mutex> lock(mutex);
            ++done;
            changed.notify_all();
        });
    }
    pool.Close();
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return done == 52; });
    }
    pool.Stop();
    EXPECT_EQ(met, 2);
}

// Stopped, the tasks not begun are dropped and those running end; Stop twice is safe.
TEST(TaskThreads, StopDropsTheTasksNotBegun) {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool release = false;
    std::atomic<int> later{0};
    TaskThreads pool;
    std::string error;
    ASSERT_TRUE(pool.Start(1, &error)) << error;
    pool.Run([&] {
        std::unique_lock<std::mutex> lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    for (int i = 0; i < 5; ++i) pool.Run([&] { ++later; });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    });
    pool.Stop();
    releaser.join();
    pool.Stop();
    EXPECT_EQ(later, 0);
}

}  // namespace
}  // namespace zv::tools
