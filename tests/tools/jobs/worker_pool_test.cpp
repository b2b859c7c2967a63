// The pool with jobs of no render (echo_worker.h): jobs handed out in order and their results
// handed back, through the pipes and the shared slots; the line that names the worker and the
// job when one fails, dies or replies badly; abandoned and dropped jobs; a crew kept for runs.
#include "jobs/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "echo_worker.h"

namespace zv::tools {
namespace {

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string Text(const unsigned char* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A run of the jobs `requests`: what the pool asked for and gave back.
struct EchoRun {
    std::vector<std::string> requests;
    int slots = 0;
    bool refuse = false;                          // done refuses every result
    std::vector<std::int64_t> asked;              // jobs in the order their requests were made
    std::map<std::int64_t, std::string> results;  // bytes by job
    std::map<std::int64_t, bool> in_slot;         // whether they came in the shared memory
    std::vector<std::int64_t> given;              // to done, in the order they came
    std::vector<std::int64_t> abandoned;
    std::vector<std::string> progress;

    PoolCallbacks Callbacks() {
        PoolCallbacks cb;
        cb.header_bytes = test::kEchoHeader.size();
        cb.slots = slots;
        cb.slot_bytes = 64;
        // A slot per worker (slots >= workers): no job writes where a result not yet taken lies.
        cb.request = [this](std::int64_t job, int worker) {
            asked.push_back(job);
            PoolJob j;
            j.request = Bytes(requests[static_cast<std::size_t>(job)]);
            if (slots > 0) j.slot = worker % slots;
            return j;
        };
        cb.done = [this](std::int64_t job, PoolResult&& result, std::string* why) {
            given.push_back(job);
            const std::string header = Text(result.header.data(), result.header.size());
            if (refuse || header != test::kEchoHeader) {
                *why = "refused a result with header " + header;
                return false;
            }
            results[job] = Text(result.Data(), result.Size());
            in_slot[job] = result.shared != nullptr;
            return true;
        };
        cb.describe = [](std::int64_t job) { return "job " + std::to_string(job); };
        cb.abandoned = [this](std::int64_t job) { abandoned.push_back(job); };
        cb.progress = [this](std::int64_t job, std::int32_t done, std::int32_t total) {
            progress.push_back(std::to_string(job) + ": " + std::to_string(done) + "/" +
                               std::to_string(total));
        };
        return cb;
    }
};

// Every job asked for was given to done or abandoned, once.
void ExpectEachJobGivenOrAbandonedOnce(const EchoRun& run) {
    std::vector<std::int64_t> ended = run.given;
    ended.insert(ended.end(), run.abandoned.begin(), run.abandoned.end());
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, run.asked);
}

TEST(WorkerPool, RunsJobsInOrderAndHandsBackTheirResults) {
    struct Case {
        int workers;
        int slots;
    } cases[] = {{1, 0}, {3, 0}, {3, 3}, {4, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.workers) + " workers, " + std::to_string(c.slots) + " slots");
        EchoRun run;
        run.slots = c.slots;
        std::map<std::int64_t, std::string> wanted;
        for (int i = 0; i < 9; ++i) {
            run.requests.push_back((i % 3 == 0 ? "echo " : "shared ") + std::to_string(i * 11));
            wanted[i] = std::to_string(i * 11);
        }
        run.requests.push_back("shared ");  // no bytes at all
        wanted[9] = "";
        run.requests.push_back("progress 3/4");
        wanted[10] = "3/4";
        const PoolCallbacks cb = run.Callbacks();
        std::string error;
        ASSERT_TRUE(RunOnWorkers(c.workers, {"--any", "args"}, 11, cb, &error)) << error;
        EXPECT_EQ(run.results, wanted);
        std::vector<std::int64_t> in_order;
        for (std::int64_t i = 0; i < 11; ++i) in_order.push_back(i);
        EXPECT_EQ(run.asked, in_order);
        EXPECT_TRUE(run.abandoned.empty());
        ExpectEachJobGivenOrAbandonedOnce(run);
        ASSERT_FALSE(run.progress.empty());
        EXPECT_EQ(run.progress.back(), "10: 3/4");
#if defined(__linux__)
        // Bytes asked into a slot lie there; the others and the empty ones come by the pipe.
        for (std::int64_t i = 0; i < 9; ++i) {
            EXPECT_EQ(run.in_slot[i], c.slots > 0 && i % 3 != 0) << "job " << i;
        }
        EXPECT_FALSE(run.in_slot[9]);
#endif
    }
}

// Each failure ends the run with one line naming the worker and the job, and stops the others:
// the job of a worker stopped before its result came is abandoned, whether it failed or ran on.
TEST(WorkerPool, AFailureEndsTheRunWithALineNamingTheWorkerAndTheJob) {
    struct Case {
        const char* name;
        std::vector<std::string> requests;
        std::vector<std::string> says;        // parts of the line, in order
        std::vector<std::int64_t> abandoned;  // among the jobs abandoned
        bool refuse = false;
    } cases[] = {
        {"the job fails", {"echo a", "echo b", "fail no luck"}, {"job 2: no luck"}, {2}},
        {"the worker ends",
         {"echo a", "exit 3"},
         {"worker ", " (process ", ") ended with status 3 while rendering job 1"},
         {1}},
        {"a header of another size",
         {"header 3"},
         {"worker 1 (process ", ") sent a malformed reply (rendering job 0)"},
         {0}},
        {"bytes in the shared memory where there is none",
         {"lie 1"},
         {"worker 1 (process ", ") sent a malformed reply (rendering job 0)"},
         {0}},
        {"the caller refuses the result",
         {"echo a"},
         {"refused a result with header HDR!"},
         {},
         true},
        {"another worker's job", {"sleep 60000", "fail late"}, {"job 1: late"}, {0, 1}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EchoRun run;
        run.requests = c.requests;
        run.refuse = c.refuse;
        const PoolCallbacks cb = run.Callbacks();
        std::string error;
        EXPECT_FALSE(RunOnWorkers(2, {}, static_cast<std::int64_t>(c.requests.size()), cb, &error));
        std::size_t at = 0;
        for (const std::string& part : c.says) {
            at = error.find(part, at);
            ASSERT_NE(at, std::string::npos) << error << " lacks " << part;
        }
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        for (const std::int64_t job : c.abandoned) {
            EXPECT_NE(std::find(run.abandoned.begin(), run.abandoned.end(), job),
                      run.abandoned.end())
                << "job " << job << " not abandoned";
        }
        ExpectEachJobGivenOrAbandonedOnce(run);
    }
}

TEST(WorkerPool, AJobThatMayNeverGoOutIsAnError) {
    EchoRun run;
    run.requests = {"echo a", "echo b"};
    PoolCallbacks cb = run.Callbacks();
    cb.ready = [](std::int64_t job) { return job == 0; };
    std::string error;
    EXPECT_FALSE(RunOnWorkers(2, {}, 2, cb, &error));
    EXPECT_EQ(error, "no worker may start job 1");
}

// Workers kept for runs of jobs: a run whose jobs are no longer wanted sends no more, and the
// results of those under way never reach done; the next run has the same workers.
TEST(WorkerPool, ACrewKeepsItsWorkersAcrossRunsAndDropsUnwantedOnes) {
    WorkerCrew crew;
    std::string error;
    ASSERT_TRUE(crew.Start(2, {}, "", 2, 64, &error)) << error;
    const std::vector<int> pids = crew.Pids();
    ASSERT_EQ(pids.size(), 2u);

    EchoRun dropped;
    dropped.requests = {"sleep 200", "sleep 200", "echo c", "echo d"};
    PoolCallbacks cb = dropped.Callbacks();
    cb.dropped = [&] { return dropped.asked.size() >= 2; };  // once two jobs are out
    ASSERT_TRUE(crew.Run(4, cb, &error)) << error;
    EXPECT_EQ(dropped.asked, (std::vector<std::int64_t>{0, 1}));
    EXPECT_TRUE(dropped.results.empty());

    for (const int slots : {0, 2}) {
        EchoRun next;
        next.slots = slots;  // jobs name slots of the crew's memory, or none
        next.requests = {"shared x", "echo y", "shared z"};
        ASSERT_TRUE(crew.Run(3, next.Callbacks(), &error)) << error;
        EXPECT_EQ(next.results,
                  (std::map<std::int64_t, std::string>{{0, "x"}, {1, "y"}, {2, "z"}}));
        EXPECT_EQ(crew.Pids(), pids);
    }

    EchoRun failing;
    failing.requests = {"fail no more"};
    EXPECT_FALSE(crew.Run(1, failing.Callbacks(), &error));
    EXPECT_EQ(error, "job 0: no more");
    EXPECT_FALSE(crew.Run(1, failing.Callbacks(), &error));
    EXPECT_EQ(error, "the workers have stopped");
    EXPECT_TRUE(crew.Stop(&error)) << error;
    EXPECT_TRUE(crew.Pids().empty());
}

}  // namespace
}  // namespace zv::tools
