// The connections of `zelvane view`: an httplib server whose requests are read here, within
// caps on the request line, the headers and the body in every framing, before httplib sees them.
// One reader per connection takes requests one after the other, so pipelined requests are
// answered in order and a client that half-closes after sending still gets its answers. Waits
// are bounded, the number of connections is capped (503 above it) with a worker for each, the
// port is bound without sharing, and a Range header is dropped: every answer is whole.
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <string>

namespace zv::tools {

// The limits of one request and of the server, in one place for the code, the tests and the docs.
struct ViewLimits {
    static constexpr std::size_t kRequestLine = 4096;   // method, target and version
    static constexpr std::size_t kHeaderLine = 8000;    // one header line (httplib's own cap: 8192)
    static constexpr std::size_t kHeaderBytes = 65536;  // the request line and every header
    static constexpr int kHeaderCount = 100;
    static constexpr std::size_t kBody = 1 << 18;  // an event script of some ten thousand lines
    static constexpr int kConnections = 64;        // open at once; more are answered 503
    static constexpr int kSpareWorkers = 8;        // for the 503s beyond kConnections
    static constexpr int kRequestSeconds = 10;     // from a request's first byte to its last
    static constexpr int kIdleSeconds = 5;         // between requests on one connection
    static constexpr int kWriteSeconds = 10;       // for each piece of an answer to leave
};

class GuardedServer : public httplib::Server {
public:
    GuardedServer();

    // Binds host:port (0: a free one) for this process alone. The port, or -1 with the reason.
    int BindExclusive(const std::string& host, int port, std::string* error);

    // The answers to `bytes` as the bytes of one connection whose client sent them all and then
    // half-closed; for the fuzz target and the tests of framing.
    std::string AnswerBytes(const std::string& bytes);

    // httplib's stop, after telling every connection to end its waits: httplib counts itself
    // running until its workers are done, so its own flag cannot end their waits.
    void Halt();

private:
    bool process_and_close_socket(socket_t sock) override;

    std::atomic<int> open_{0};
    std::atomic<bool> halting_{false};
};

}  // namespace zv::tools
