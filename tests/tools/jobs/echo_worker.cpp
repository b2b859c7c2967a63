// The pool tests' worker: the requests of echo_worker.h served through the pool's own loop.
#include "echo_worker.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "jobs/worker_serve.h"
#include "jobs/worker_wire.h"

namespace zv::test {
namespace {

// The request splits at its first space, so "echo a b" gives the word "echo" and the argument "a
// b". A word with no branch of its own, echo included, falls through to the end, where the
// argument becomes the result's bytes.
bool RunEcho(tools::WorkerJob& job, std::string* error) {
    const std::string request(job.Request().begin(), job.Request().end());
    const std::size_t blank = request.find(' ');
    const std::string word = request.substr(0, blank);
    const std::string arg = blank == std::string::npos ? "" : request.substr(blank + 1);
    std::string bytes = arg;
    std::string header = kEchoHeader;
    if (word == "fail") {
        *error = arg;
        return false;
    }
    // _exit ends the process at once, without exit handlers or a return to the serving loop.
    if (word == "exit") _exit(std::atoi(arg.c_str()));
    if (word == "lie") {  // a reply of bytes in the shared memory where it was given no room
        (void)tools::wire::SendDone(tools::wire::kReplyFd, {}, {header.begin(), header.end()},
                                    std::strtoull(arg.c_str(), nullptr, 10), error);
        _exit(0);
    }
    if (word == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arg.c_str())));
        bytes = "slept";
    }
    if (word == "progress") {
        std::this_thread::sleep_for(tools::WorkerJob::kProgressEvery * 3 / 2);
        // For "3/10" the first atoi stops at the slash and gives 3, the second starts after it and
        // gives 10.
        job.Progress(std::atoi(arg.c_str()), std::atoi(arg.c_str() + arg.find('/') + 1));
    }
    if (word == "header") header.assign(static_cast<std::size_t>(std::atoi(arg.c_str())), 'h');
    // Set before the branch below, so that shared and piped results carry the same header.
    job.SetHeader(std::vector<unsigned char>(header.begin(), header.end()));
    if (word == "shared") {
        if (unsigned char* room = job.SharedRoom(bytes.size())) {
            std::memcpy(room, bytes.data(), bytes.size());
            return true;
        }
    }
    job.Bytes().assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

bool IsEchoWorker(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], "worker") == 0; }

int EchoWorkerMain() {
    std::string error;
    if (tools::ServeJobs(RunEcho, &error)) return 0;
    // Standard error is used only when the failure cannot be sent; the status is 1 either way.
    if (!tools::SendFailure(error)) std::fprintf(stderr, "echo worker: %s\n", error.c_str());
    return 1;
}

}  // namespace zv::test
