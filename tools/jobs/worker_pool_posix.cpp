// Starting, feeding and stopping worker processes on POSIX systems: fork and exec of the
// worker program, two pipes per worker, one job per worker at a time, poll for the replies; on
// Linux, results in a memory file that every worker maps.
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "jobs/worker_pool.h"
#include "jobs/worker_wire.h"

extern char** environ;

namespace zv::tools {
namespace {

constexpr int kFirstPrivateFd = 10;         // pipes live above the worker's fixed descriptors
constexpr int kReplyPipeBytes = 1 << 20;    // Linux's default limit for a user's pipe
constexpr int kCannotExecute = 127;         // a child's status when it cannot become a worker
constexpr int kKeptBufferBytes = 32 << 20;  // glibc's largest threshold for mapped blocks
constexpr int kKeptHeapBytes = 512 << 20;

struct Worker {
    pid_t pid = -1;
    int to = -1;                        // requests
    int from = -1;                      // replies, non-blocking
    int their_in = -1, their_out = -1;  // the worker's ends, until it starts
    std::int64_t job = -1;              // the job it runs, or -1 when idle
    SharedPlace place;  // where the job's result may lie in the shared memory, as it was told
    wire::Inbox inbox;
    bool waited = false;
    int status = 0;
};

// A pipe end above the fixed descriptors, closed on exec.
int Lift(int fd) {
    const int lifted = fcntl(fd, F_DUPFD_CLOEXEC, kFirstPrivateFd);
    close(fd);
    return lifted;
}

bool MakePipe(int* read_end, int* write_end) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    *read_end = Lift(fds[0]);
    *write_end = Lift(fds[1]);
    return *read_end >= 0 && *write_end >= 0;
}

void CloseFd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

std::string Describe(int index, const Worker& w) {
    return "worker " + std::to_string(index + 1) + " (process " + std::to_string(w.pid) + ")";
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = strsignal(sig);
        return "was killed by signal " + std::to_string(sig) +
               (name ? std::string(" (") + name + ")" : "");
    }
    if (WIFEXITED(status)) return "ended with status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

void Wait(Worker* w) {
    if (w->waited || w->pid < 0) return;
    while (waitpid(w->pid, &w->status, 0) < 0 && errno == EINTR) {
    }
    w->waited = true;
}

// SIGPIPE ignored while workers run: a worker that died makes a write fail, not end us.
class IgnorePipeSignal {
public:
    IgnorePipeSignal() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &old_);
    }
    ~IgnorePipeSignal() { sigaction(SIGPIPE, &old_, nullptr); }

private:
    struct sigaction old_ {};
};

// The shared result memory: a memory file of slots x slot_bytes, mapped here for reading and
// handed to the workers as their descriptor 5. Pages are only made where a worker writes.
class SharedMemory {
public:
    SharedMemory() = default;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory() {
        if (base_ != nullptr) munmap(base_, size_);
        if (fd_ >= 0) close(fd_);
    }

    // False (and no memory: results come through the pipes) when the system gives none.
    bool Make(int slots, std::size_t slot_bytes) {
#if defined(__linux__)
        if (slots <= 0 || slot_bytes == 0 ||
            slot_bytes > static_cast<std::size_t>(INT64_MAX) / static_cast<std::size_t>(slots)) {
            return false;
        }
        const std::size_t size = slot_bytes * static_cast<std::size_t>(slots);
        const int fd = memfd_create("zelvane-results", MFD_CLOEXEC);
        if (fd < 0) return false;
        fd_ = Lift(fd);
        if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(size)) != 0) return Drop();
        void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, 0);
        if (p == MAP_FAILED) return Drop();
        base_ = static_cast<unsigned char*>(p);
        size_ = size;
        slots_ = slots;
        slot_bytes_ = slot_bytes;
        return true;
#else
        (void)slots;
        (void)slot_bytes;
        return false;
#endif
    }

    int Fd() const { return base_ != nullptr ? fd_ : -1; }

    // Where job j's result goes: offset -1 when it goes through the pipe.
    SharedPlace Place(const PoolJob& j) const {
        SharedPlace place;
        if (base_ == nullptr || j.slot < 0 || j.slot >= slots_ || j.slot_offset < 0 ||
            static_cast<std::uint64_t>(j.slot_offset) >= slot_bytes_) {
            return place;
        }
        place.offset = static_cast<std::int64_t>(static_cast<std::size_t>(j.slot) * slot_bytes_) +
                       j.slot_offset;
        place.capacity = static_cast<std::int64_t>(slot_bytes_) - j.slot_offset;
        return place;
    }

    const unsigned char* At(std::int64_t offset) const {
        return base_ + static_cast<std::size_t>(offset);
    }

private:
    bool Drop() {
        CloseFd(&fd_);
        return false;
    }

    int fd_ = -1;
    unsigned char* base_ = nullptr;
    std::size_t size_ = 0;
    int slots_ = 0;
    std::size_t slot_bytes_ = 0;
};

class Pool {
public:
    explicit Pool(const PoolCallbacks& cb) : cb_(cb) {}
    ~Pool() { Stop(); }

    // Everything the workers need before the first one starts; Run starts them.
    bool Prepare(int count, const std::vector<std::string>& args, const std::string& program,
                 std::string* error) {
        std::error_code ec;
        self_ = program.empty() ? std::filesystem::read_symlink("/proc/self/exe", ec).string()
                                : program;
        if (ec) {
            *error = "cannot find this program to start workers: " + ec.message();
            return false;
        }
        words_ = {"zelvane", "worker"};
        words_.insert(words_.end(), args.begin(), args.end());
        for (std::string& w : words_) argv_.push_back(w.data());
        argv_.push_back(nullptr);
        (void)shared_->Make(cb_.slots, cb_.slot_bytes);
        workers_.resize(static_cast<std::size_t>(count));
        return true;
    }

    // Each worker's first job is in its request pipe before it starts, so that it begins as
    // soon as it has set up: a worker that waited for all the others to start would idle for
    // as long as that takes.
    bool Run(std::int64_t count, const PoolCallbacks& cb, std::string* error) {
        if (!MakeAllPipes(error)) return false;
        std::int64_t next = 0;
        if (!Dispatch(cb, count, &next, error) || !StartAll(error)) return false;
        return Work(count, cb, &next, error) && Finish(error);
    }

    // Starts every worker with nothing to do yet, for runs of jobs to come (WorkerCrew).
    bool Start(std::string* error) { return MakeAllPipes(error) && StartAll(error); }

    // Runs jobs 0 to count - 1 on the started workers and keeps them.
    bool RunStarted(std::int64_t count, const PoolCallbacks& cb, std::string* error) {
        std::int64_t next = 0;
        return Work(count, cb, &next, error);
    }

    // Every job is done: the workers see their requests end, tear down and exit.
    bool Finish(std::string* error) {
        for (Worker& w : workers_) CloseFd(&w.to);
        bool ok = true;
        for (std::size_t i = 0; i < workers_.size(); ++i) {
            Worker& w = workers_[i];
            Wait(&w);
            CloseFd(&w.from);
            if (ok && !(WIFEXITED(w.status) && WEXITSTATUS(w.status) == 0)) {
                *error = Describe(static_cast<int>(i), w) + " " + HowItEnded(w.status) +
                         " after its last job";
                ok = false;
            }
        }
        return ok;
    }

    std::vector<int> Pids() const {
        std::vector<int> pids;
        for (const Worker& w : workers_) pids.push_back(w.pid);
        return pids;
    }

    // Ends every worker that still runs and waits for all of them.
    void Stop() {
        for (Worker& w : workers_) {
            CloseFd(&w.their_in);
            CloseFd(&w.their_out);
            CloseFd(&w.to);
            if (w.pid > 0 && !w.waited) kill(w.pid, SIGKILL);
        }
        for (Worker& w : workers_) {
            Wait(&w);
            CloseFd(&w.from);
            if (w.job >= 0 && cb_.abandoned) cb_.abandoned(w.job);
            w.job = -1;
        }
    }

private:
    bool MakeAllPipes(std::string* error) {
        for (Worker& w : workers_) {
            if (!MakePipes(&w)) {
                *error = std::string("cannot make a pipe for a worker: ") + std::strerror(errno);
                return false;
            }
        }
        return true;
    }

    // Hands out jobs and takes their results until every job is done, or until cb.dropped
    // says the rest is not wanted: then no job more goes out, and the results of those under
    // way are taken when they come and never reach cb.done.
    bool Work(std::int64_t count, const PoolCallbacks& cb, std::int64_t* next, std::string* error) {
        std::int64_t finished = 0;
        for (;;) {
            const bool dropping = cb.dropped && cb.dropped();
            if (!dropping && !Dispatch(cb, count, next, error)) return false;
            bool busy = false;
            for (const Worker& w : workers_) busy = busy || w.job >= 0;
            if (!busy) {
                if (dropping || finished == count) return true;
                *error =
                    "no worker may start " + cb.describe(*next);  // a ready() that never lets go
                return false;
            }
            if (!Poll(cb, &finished, error)) return false;
        }
    }

    // The pipes of a worker; its ends stay open here until it starts.
    bool MakePipes(Worker* w) {
        return MakePipe(&w->their_in, &w->to) && MakePipe(&w->from, &w->their_out);
    }

    // Hands job *next and the ones after it (below count) to idle workers while cb.ready lets
    // them go.
    bool Dispatch(const PoolCallbacks& cb, std::int64_t count, std::int64_t* next,
                  std::string* error) {
        for (std::size_t i = 0; i < workers_.size() && *next < count; ++i) {
            Worker& w = workers_[i];
            if (w.job >= 0 || (cb.ready && !cb.ready(*next))) continue;
            std::string why;
            const PoolJob job = cb.request(*next, static_cast<int>(i));
            w.place = shared_->Place(job);
            if (!wire::Send(w.to, wire::Type::Request, wire::EncodeRequest(w.place, job.request),
                            &why)) {
                if (errno != EPIPE) {
                    return Lost(static_cast<int>(i), cb,
                                "could not be sent " + cb.describe(*next) + ": " + why, error);
                }
                // Its end of the pipe is closed: it died between two jobs.
                Wait(&w);
                *error = Describe(static_cast<int>(i), w) + " " + HowItEnded(w.status) +
                         " before " + cb.describe(*next);
                return false;
            }
            w.job = (*next)++;
        }
        return true;
    }

    // Starts every worker. A start is a fork of this small process and the program executed
    // again in the child: unlike posix_spawn, which waits until the child has executed, the
    // fork returns at once, whereas a child waits for a core while the workers started before
    // it keep every core busy. Every descriptor exists and is closed on exec before the first
    // start, so no worker inherits another's pipe.
    bool StartAll(std::string* error) {
        for (Worker& w : workers_) {
            if (!Spawn(&w, error)) return false;
        }
        return true;
    }

    bool Spawn(Worker* w, std::string* error) {
        // No handler of ours may run in the child before it executes: every signal is blocked
        // across the fork, and the child puts back the default of each one we handle.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        const pid_t pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls from here to the exec.
            for (int sig = 1; sig < NSIG; ++sig) {
                struct sigaction action {};
                if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_IGN &&
                    action.sa_handler != SIG_DFL) {
                    action = {};
                    action.sa_handler = SIG_DFL;
                    sigaction(sig, &action, nullptr);
                }
            }
            if (dup2(w->their_in, wire::kRequestFd) < 0 || dup2(w->their_out, wire::kReplyFd) < 0 ||
                (shared_->Fd() >= 0 && dup2(shared_->Fd(), wire::kSharedFd) < 0)) {
                _exit(kCannotExecute);
            }
            const int null = open("/dev/null", O_RDONLY);
            if (null < 0 || dup2(null, STDIN_FILENO) < 0) _exit(kCannotExecute);
            if (null != STDIN_FILENO) close(null);
            if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) _exit(kCannotExecute);
            sigprocmask(SIG_SETMASK, &old, nullptr);
            execve(self_.c_str(), argv_.data(), environ);
            _exit(kCannotExecute);
        }
        const int e = errno;
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        CloseFd(&w->their_in);
        CloseFd(&w->their_out);
        if (pid < 0) {
            *error = "cannot start a worker: " + std::string(std::strerror(e));
            return false;
        }
        w->pid = pid;
        fcntl(w->from, F_SETFL, fcntl(w->from, F_GETFL) | O_NONBLOCK);
#if defined(F_SETPIPE_SZ)
        // Frames may come through this pipe: a larger buffer means fewer wake-ups per frame.
        // Advice; the system may keep its default.
        (void)fcntl(w->from, F_SETPIPE_SZ, kReplyPipeBytes);
#endif
        return true;
    }

    // Waits for replies and handles every whole message that came.
    bool Poll(const PoolCallbacks& cb, std::int64_t* finished, std::string* error) {
        std::vector<pollfd> fds;
        for (const Worker& w : workers_) fds.push_back(pollfd{w.from, POLLIN, 0});
        int n = 0;
        while ((n = poll(fds.data(), fds.size(), -1)) < 0 && errno == EINTR) {
        }
        if (n < 0) {
            *error = std::string("cannot wait for the workers: ") + std::strerror(errno);
            return false;
        }
        for (std::size_t i = 0; i < workers_.size(); ++i) {
            if (fds[i].revents == 0) continue;
            Worker& w = workers_[i];
            const int index = static_cast<int>(i);
            for (;;) {
                wire::Message m;
                std::string why;
                const wire::Inbox::Status status = w.inbox.Read(w.from, &m, &why);
                if (status == wire::Inbox::Status::More) break;
                if (status == wire::Inbox::Status::Broken) return Lost(index, cb, why, error);
                if (status == wire::Inbox::Status::Ended) {
                    // "rendering": every job of this program is a render, and people read it.
                    const std::string doing =
                        w.job >= 0 ? " while rendering " + cb.describe(w.job) : " while idle";
                    Wait(&w);
                    *error = Describe(index, w) + " " + HowItEnded(w.status) + doing;
                    return false;
                }
                if (!Handle(index, cb, std::move(m), finished, error)) return false;
            }
        }
        return true;
    }

    bool Handle(int index, const PoolCallbacks& cb, wire::Message&& m, std::int64_t* finished,
                std::string* error) {
        Worker& w = workers_[static_cast<std::size_t>(index)];
        if (w.job < 0) return Lost(index, cb, "sent a message while idle", error);
        const std::int64_t job = w.job;
        if (m.type == wire::Type::Progress) {
            std::int32_t done = 0, total = 0;
            if (wire::DecodeProgress(m.payload, &done, &total) && cb.progress) {
                cb.progress(job, done, total);
            }
            return true;
        }
        if (m.type == wire::Type::Failed) {
            *error = cb.describe(job) + ": " + std::string(m.payload.begin(), m.payload.end());
            return false;
        }
        PoolResult result;
        if (m.type != wire::Type::Done || !wire::DecodeDone(std::move(m.payload), &result) ||
            result.header.size() != cb.header_bytes || !InPlace(w.place, result)) {
            return Lost(index, cb, "sent a malformed reply", error);
        }
        if (result.shared_size > 0) {
            result.shared = shared_->At(w.place.offset);
            result.shared_keep = shared_;
        }
        w.job = -1;
        ++*finished;
        if (cb.dropped && cb.dropped()) return true;  // a run nobody wants any more
        return cb.done(job, std::move(result), error);
    }

    // Whether the bytes a result says it put in the shared memory lie where its worker was told.
    static bool InPlace(const SharedPlace& place, const PoolResult& result) {
        return result.shared_size == 0 ||
               (result.bytes.empty() && place.offset >= 0 &&
                result.shared_size <= static_cast<std::uint64_t>(place.capacity));
    }

    bool Lost(int index, const PoolCallbacks& cb, const std::string& what, std::string* error) {
        const Worker& w = workers_[static_cast<std::size_t>(index)];
        *error = Describe(index, w) + " " + what +
                 (w.job >= 0 ? " (rendering " + cb.describe(w.job) + ")" : "");
        return false;
    }

    const PoolCallbacks& cb_;
    std::string self_;  // this program, and the words that start it as a worker
    std::vector<std::string> words_;
    std::vector<char*> argv_;
    // Outlives the workers (Stop runs first), and every result that points into it.
    std::shared_ptr<SharedMemory> shared_ = std::make_shared<SharedMemory>();
    std::vector<Worker> workers_;
};

}  // namespace

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

bool WorkersAvailable(std::string*) { return true; }

bool RunOnWorkers(int workers, const std::vector<std::string>& args, std::int64_t count,
                  const PoolCallbacks& callbacks, std::string* error) {
#if defined(__GLIBC__)
    // Every frame arrives in a buffer of its own, megabytes each, hundreds a second: kept in
    // the heap for the next one rather than mapped and unmapped each time, so that this one
    // process, through which every frame passes, is not the one that holds the others back.
    mallopt(M_MMAP_THRESHOLD, kKeptBufferBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
#endif
    IgnorePipeSignal ignore_pipe;
    Pool pool(callbacks);
    if (!pool.Prepare(workers, args, "", error)) return false;
    return pool.Run(count, callbacks, error);
}

struct WorkerCrew::Impl {
    PoolCallbacks shape;  // only the shared memory's slots
    IgnorePipeSignal ignore_pipe;
    Pool pool{shape};
    bool started = false;
    bool broken = false;
};

WorkerCrew::WorkerCrew() = default;

WorkerCrew::~WorkerCrew() { Stop(); }

bool WorkerCrew::Start(int workers, const std::vector<std::string>& args,
                       const std::string& program, int slots, std::size_t slot_bytes,
                       std::string* error) {
    Stop();
    impl_ = std::make_unique<Impl>();
    impl_->shape.slots = slots;
    impl_->shape.slot_bytes = slot_bytes;
    impl_->started = impl_->pool.Prepare(workers, args, program, error) && impl_->pool.Start(error);
    if (!impl_->started) impl_.reset();
    return impl_ != nullptr;
}

bool WorkerCrew::Run(std::int64_t count, const PoolCallbacks& callbacks, std::string* error) {
    if (impl_ == nullptr || impl_->broken) {
        *error = "the workers have stopped";
        return false;
    }
    if (impl_->pool.RunStarted(count, callbacks, error)) return true;
    // A worker failed or died: the others may be in the middle of a job, which nothing would
    // read any more.
    impl_->broken = true;
    impl_->pool.Stop();
    return false;
}

std::vector<int> WorkerCrew::Pids() const {
    return impl_ != nullptr ? impl_->pool.Pids() : std::vector<int>{};
}

bool WorkerCrew::Stop(std::string* error) {
    if (impl_ == nullptr) return true;
    std::string why;
    const bool ended = impl_->broken || impl_->pool.Finish(&why);
    impl_->pool.Stop();
    impl_.reset();
    if (!ended && error != nullptr) *error = why;
    return ended;
}

}  // namespace zv::tools
