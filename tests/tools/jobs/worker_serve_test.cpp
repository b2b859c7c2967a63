// The worker's loop as the pool's worker runs it (this binary as `zelvane worker`, the requests
// of echo_worker.h): a result for each request, and a stream that is no requests refused with a
// reason the command reads, before the worker ends.
#include "jobs/worker_serve.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jobs/byte_fields.h"
#include "jobs/worker_wire.h"

extern char** environ;

namespace zv::tools {
namespace {

// What the worker sent back for `stream` on its request descriptor, and how it ended.
struct Served {
    std::vector<wire::Message> replies;
    int status = -1;
};

// A pipe closed on exec, above the worker's fixed descriptors so that no dup2 there hits it.
bool LiftedPipe(int fds[2]) {
    if (pipe(fds) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        const int lifted = fcntl(fds[i], F_DUPFD_CLOEXEC, 10);
        close(fds[i]);
        fds[i] = lifted;
    }
    return fds[0] >= 0 && fds[1] >= 0;
}

Served Serve(const std::vector<unsigned char>& stream) {
    Served served;
    int requests[2], replies[2];
    if (!LiftedPipe(requests) || !LiftedPipe(replies)) return served;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[0], wire::kRequestFd);
    posix_spawn_file_actions_adddup2(&actions, replies[1], wire::kReplyFd);
    const char* argv[] = {"zelvane", "worker", nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(requests[0]);
    close(replies[1]);
    if (spawned == 0) {
        // Requests this small fit in the pipe's buffer before the worker reads them.
        EXPECT_EQ(write(requests[1], stream.data(), stream.size()),
                  static_cast<ssize_t>(stream.size()));
    }
    close(requests[1]);
    wire::Message m;
    std::string error;
    while (wire::Receive(replies[0], &m, &error)) served.replies.push_back(std::move(m));
    close(replies[0]);
    if (spawned == 0 && waitpid(pid, &served.status, 0) == pid && WIFEXITED(served.status)) {
        served.status = WEXITSTATUS(served.status);
    }
    return served;
}

std::vector<unsigned char> Framed(wire::Type type, const std::vector<unsigned char>& payload) {
    std::vector<unsigned char> out;
    wire::Put(&out, static_cast<std::uint32_t>(type), 4);
    wire::Put(&out, 0, 4);
    wire::Put(&out, payload.size(), 8);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<unsigned char> Request(const std::string& job) {
    return Framed(
        wire::Type::Request,
        wire::EncodeRequest(SharedPlace{}, std::vector<unsigned char>(job.begin(), job.end())));
}

TEST(WorkerServe, EachRequestGetsItsResultUntilTheRequestsEnd) {
    std::vector<unsigned char> stream = Request("echo one");
    const std::vector<unsigned char> second = Request("shared two");  // no shared memory here
    stream.insert(stream.end(), second.begin(), second.end());
    const Served served = Serve(stream);
    EXPECT_EQ(served.status, 0);
    ASSERT_EQ(served.replies.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(served.replies[i].type, wire::Type::Done);
        PoolResult r;
        ASSERT_TRUE(wire::DecodeDone(std::vector<unsigned char>(served.replies[i].payload), &r));
        EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), i == 0 ? "one" : "two");
        EXPECT_EQ(std::string(r.header.begin(), r.header.end()), "HDR!");
        EXPECT_EQ(r.shared_size, 0u);
    }
}

TEST(WorkerServe, AStreamThatIsNoRequestsEndsTheWorkerWithItsReason) {
    const std::vector<unsigned char> whole = Request("echo one");
    struct Case {
        const char* name;
        std::vector<unsigned char> stream;
        const char* reason;  // of the last reply; null for none
        int status;
    } cases[] = {
        {"no request at all", {}, nullptr, 0},
        {"a reply where a request goes", Framed(wire::Type::Done, std::vector<unsigned char>(16)),
         "a malformed request", 1},
        {"a request too short for its place",
         Framed(wire::Type::Request, std::vector<unsigned char>(15)), "a malformed request", 1},
        {"a request cut short",
         {whole.begin(), whole.end() - 1},
         "the request stream broke: a message cut short",
         1},
        {"a job that fails", Request("fail no luck"), "no luck", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Served served = Serve(c.stream);
        EXPECT_EQ(served.status, c.status);
        if (c.reason == nullptr) {
            EXPECT_TRUE(served.replies.empty());
            continue;
        }
        ASSERT_EQ(served.replies.size(), 1u);
        EXPECT_EQ(served.replies[0].type, wire::Type::Failed);
        EXPECT_EQ(std::string(served.replies[0].payload.begin(), served.replies[0].payload.end()),
                  c.reason);
    }
}

}  // namespace
}  // namespace zv::tools
