// Worker processes that run jobs they are given, one job per worker at a time: each worker is a
// program run as `zelvane worker ARGS` (this program unless the caller names another), which
// sets itself up once and then serves requests until they end (worker_serve.h). Parallel work
// means processes because the module's module-wide state allows one render in a process.
// Knows no job: a request is bytes for the worker, a result is bytes and a small header that
// the job layer defines (render_job.h for renders), and progress is a count done of a total.
//
// Requests go to the worker's descriptor 3, replies come from its descriptor 4 (worker_wire.h);
// its standard output is the caller's standard error, so nothing it prints can mix with raw
// video on standard output. Results may instead go into memory that the caller and every worker
// map (its descriptor 5), see PoolCallbacks::slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::tools {

// A job as the pool carries it.
struct PoolJob {
    std::vector<unsigned char> request;  // in the job layer's encoding; the pool reads none of it
    // The slot of the shared result memory (PoolCallbacks::slots) to put the result's bytes in,
    // from slot_offset bytes into it on; -1 to send them through the pipe.
    std::int32_t slot = -1;
    std::int64_t slot_offset = 0;
};

// Where a job's result goes in the shared memory, as the pool tells its worker: offset -1 when
// through the pipe.
struct SharedPlace {
    std::int64_t offset = -1;
    std::int64_t capacity = 0;  // bytes that fit from offset on
};

struct PoolResult {
    std::vector<unsigned char> header;  // the job layer's numbers on the result
    std::vector<unsigned char> bytes;
    // When the worker put the bytes into the job's slot instead: where they lie in this process
    // and how many; bytes is then empty. They stay there until a later job is given the same
    // place, and mapped while shared_keep (or a copy of it) lives, after the pool has returned
    // too.
    const unsigned char* shared = nullptr;
    std::size_t shared_size = 0;
    std::shared_ptr<const void> shared_keep;

    // The result's bytes wherever they came.
    const unsigned char* Data() const { return shared != nullptr ? shared : bytes.data(); }
    std::size_t Size() const { return shared != nullptr ? shared_size : bytes.size(); }
};

// The cores this process may run on (at least 1).
int UsableCores();

// Whether this build can start workers; false with the reason on platforms that cannot.
bool WorkersAvailable(std::string* why);

struct PoolCallbacks {
    // The job i, which goes to worker w (0 to workers - 1); called once per job, in order.
    std::function<PoolJob(std::int64_t job, int worker)> request;
    // Whether job i may go out now (the jobs before it have); null: always. Holding a job back
    // while others run bounds what the caller buffers.
    std::function<bool(std::int64_t job)> ready;
    // Job i is done; false with a reason stops everything.
    std::function<bool(std::int64_t job, PoolResult&& result, std::string* error)> done;
    // Done of the total of job i so far (rows of a render); may be null.
    std::function<void(std::int64_t job, std::int32_t done, std::int32_t total)> progress;
    // "frame 12", "rows 0 to 99": how messages name job i.
    std::function<std::string(std::int64_t job)> describe;
    // Whether the jobs of this run are not wanted any more (a newer run of WorkerCrew waits);
    // may be null. Once it says so, no job more goes out, and the results of the jobs under
    // way are taken when they come and dropped, never given to done.
    std::function<bool()> dropped;
    // Job i was running on a worker that died or was stopped, which has ended by now; may be
    // null. What it wrote may be half done.
    std::function<void(std::int64_t job)> abandoned;
    // The size of every result's header; a reply with another is a malformed reply of its
    // worker.
    std::size_t header_bytes = 0;
    // Shared result memory: `slots` slots of `slot_bytes` bytes each, which every worker maps.
    // A job that names a slot has its worker put the bytes there when they fit, instead of
    // sending them through its pipe, so that a frame is neither copied into a pipe nor out of
    // it. The caller gives no slot to a job while an earlier job's bytes there are still
    // wanted, and best gives a worker the slots it had before: a process's first touch of a
    // page costs about as much as copying it through a pipe. 0, or memory the system refuses:
    // every result comes through the pipes.
    int slots = 0;
    std::size_t slot_bytes = 0;
};

// Runs jobs 0 to count - 1 on `workers` processes of this program started as `zelvane worker
// ARGS`. True when every job is done and every worker has ended well. Otherwise false with one
// line naming the worker and the job in *error: a worker that reported an error, died or ended
// badly, or a done callback that refused; every other worker is then stopped and waited for
// before it returns.
bool RunOnWorkers(int workers, const std::vector<std::string>& args, std::int64_t count,
                  const PoolCallbacks& callbacks, std::string* error);

// Worker processes started once and given many runs of jobs, one run at a time (`zelvane view`
// renders every frame on them): each sets itself up once. Not thread-safe: the caller runs one
// Run at a time.
class WorkerCrew {
public:
    WorkerCrew();
    WorkerCrew(const WorkerCrew&) = delete;
    WorkerCrew& operator=(const WorkerCrew&) = delete;
    ~WorkerCrew();

    // Starts `workers` processes of `program` (empty: this program) as `zelvane worker ARGS`,
    // with `slots` slots of `slot_bytes` bytes of shared result memory (see PoolCallbacks).
    // Call it from a thread that lives as long as the crew: on Linux a worker ends with the
    // thread that started it. False with the reason, and no worker left.
    bool Start(int workers, const std::vector<std::string>& args, const std::string& program,
               int slots, std::size_t slot_bytes, std::string* error);
    // Runs jobs 0 to count - 1 as RunOnWorkers does (the slots and counts of `callbacks` aside:
    // Start fixed them), and keeps the workers. True when every job is done, or when
    // callbacks.dropped said to drop the rest and the jobs under way have come back. False
    // with one line as RunOnWorkers gives it: the crew is then stopped, and every later run
    // fails.
    bool Run(std::int64_t count, const PoolCallbacks& callbacks, std::string* error);
    // Ends the requests of every worker, so that each tears down and exits, and waits for them.
    // False with the reason when one ended badly.
    bool Stop(std::string* error = nullptr);
    // The workers' process ids; empty when none runs.
    std::vector<int> Pids() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

inline constexpr int kMaxJobs = 1024;

}  // namespace zv::tools
