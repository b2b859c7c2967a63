// A worker's loop of requests and replies, and the shared result memory as a worker maps it.
#include "jobs/worker_serve.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include "jobs/worker_wire.h"

namespace zv::tools {

// The result memory the command shares with its workers, mapped at the first job that is given
// a place in it. Gives no room (results through the pipe) when there is none to map.
class SharedResults {
public:
    SharedResults() = default;
    SharedResults(const SharedResults&) = delete;
    SharedResults& operator=(const SharedResults&) = delete;
    ~SharedResults() {
        if (base_ != nullptr) munmap(base_, size_);
    }

    // Where `size` bytes go at `place`, or null when they do not fit there.
    unsigned char* Room(const SharedPlace& place, std::size_t size) {
        if (place.offset < 0 || place.capacity < 0 ||
            size > static_cast<std::uint64_t>(place.capacity) || !Map()) {
            return nullptr;
        }
        const auto offset = static_cast<std::uint64_t>(place.offset);
        if (offset > size_ || size > size_ - offset) return nullptr;
        return base_ + offset;
    }

private:
    bool Map() {
        if (tried_) return base_ != nullptr;
        tried_ = true;
        struct stat st {};
        if (fstat(wire::kSharedFd, &st) != 0 || st.st_size <= 0) return false;
        void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE,
                       MAP_SHARED, wire::kSharedFd, 0);
        if (p == MAP_FAILED) return false;
        base_ = static_cast<unsigned char*>(p);
        size_ = static_cast<std::size_t>(st.st_size);
        return true;
    }

    bool tried_ = false;
    unsigned char* base_ = nullptr;
    std::size_t size_ = 0;
};

WorkerJob::WorkerJob(const std::vector<unsigned char>& request, const SharedPlace& place,
                     SharedResults& shared, std::vector<unsigned char>& bytes)
    : request_(request),
      place_(place),
      shared_(shared),
      bytes_(bytes),
      last_progress_(std::chrono::steady_clock::now()) {
    bytes_.clear();
}

unsigned char* WorkerJob::SharedRoom(std::size_t size) {
    unsigned char* room = shared_.Room(place_, size);
    if (room != nullptr) shared_size_ = size;
    return room;
}

void WorkerJob::Progress(std::int32_t done, std::int32_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_progress_ < kProgressEvery) return;
    last_progress_ = now;
    std::string ignored;
    (void)wire::Send(wire::kReplyFd, wire::Type::Progress, wire::EncodeProgress(done, total),
                     &ignored);
}

bool ServeJobs(const JobRunner& run, std::string* error) {
    std::vector<unsigned char> bytes;  // the result's memory, kept from one job to the next
    SharedResults shared;
    for (;;) {
        wire::Message m;
        if (!wire::Receive(wire::kRequestFd, &m, error)) {
            if (!error->empty()) *error = "the request stream broke: " + *error;
            return error->empty();
        }
        SharedPlace place;
        std::vector<unsigned char> request;
        if (m.type != wire::Type::Request || !wire::DecodeRequest(m.payload, &place, &request)) {
            *error = "a malformed request";
            return false;
        }
        WorkerJob job(request, place, shared, bytes);
        if (!run(job, error)) return false;
        const std::vector<unsigned char> none;
        if (!wire::SendDone(wire::kReplyFd, job.SharedSize() > 0 ? none : bytes, job.Header(),
                            job.SharedSize(), error)) {
            return false;
        }
    }
}

bool SendFailure(const std::string& error) {
    std::string ignored;
    return wire::Send(wire::kReplyFd, wire::Type::Failed,
                      std::vector<unsigned char>(error.begin(), error.end()), &ignored);
}

}  // namespace zv::tools
