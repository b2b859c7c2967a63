// The worker's side of the pool (worker_pool.h): requests read one at a time from the command,
// each given to the job layer's runner, and its result, failure or progress sent back. Knows no
// job: the runner reads the request's bytes and makes the result's. POSIX descriptors only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "jobs/worker_pool.h"

namespace zv::tools {

class SharedResults;  // the shared result memory as a worker maps it (worker_serve.cpp)

// One job as a worker runs it: its request, where its result may go, and its result.
class WorkerJob {
public:
    // Made by ServeJobs for each request.
    WorkerJob(const std::vector<unsigned char>& request, const SharedPlace& place,
              SharedResults& shared, std::vector<unsigned char>& bytes);

    const std::vector<unsigned char>& Request() const { return request_; }
    // Room for the result's `size` bytes in the memory shared with the command, or null when
    // there is none or they do not fit where the command said: then they go into Bytes(). Room
    // given makes those bytes the result.
    unsigned char* SharedRoom(std::size_t size);
    // The result's bytes that go through the pipe: empty as a job begins, its memory kept from
    // one job to the next.
    std::vector<unsigned char>& Bytes() { return bytes_; }
    // The job layer's numbers on the result, sent with it.
    void SetHeader(std::vector<unsigned char> header) { header_ = std::move(header); }
    // done of total so far, sent to the command at most every kProgressEvery.
    void Progress(std::int32_t done, std::int32_t total);

    const std::vector<unsigned char>& Header() const { return header_; }
    std::size_t SharedSize() const { return shared_size_; }

    static constexpr std::chrono::milliseconds kProgressEvery{100};

private:
    const std::vector<unsigned char>& request_;
    SharedPlace place_;
    SharedResults& shared_;
    std::vector<unsigned char>& bytes_;
    std::vector<unsigned char> header_;
    std::size_t shared_size_ = 0;
    std::chrono::steady_clock::time_point last_progress_;
};

// Runs one job; false with the reason, which ends the worker.
using JobRunner = std::function<bool(WorkerJob& job, std::string* error)>;

// Serves the command's requests until it closes them: each is run, and its result sent back.
// True at that clean end. False with the reason when the request stream broke, a request was
// malformed, a job failed or its result could not be sent: the caller tells the command with
// SendFailure and ends.
bool ServeJobs(const JobRunner& run, std::string* error);

// Tells the command why this worker fails; false when there is no command to tell (a worker
// started by hand).
bool SendFailure(const std::string& error);

}  // namespace zv::tools
