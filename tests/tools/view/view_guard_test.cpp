// The view's guards against a hostile local client, through raw sockets and `zelvane view`
// processes: requests read within caps in every framing with the server's memory bounded, one
// whole answer to a many-range request, pipelined and half-closed requests answered in order, a
// port of its own, the token, the headers that keep other pages out, slow clients that do not
// starve the page, saves from two views that each keep their file, values the module's events
// leave past a slider's range that come back through the command and undo, and 1e-400 refused.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "view/view_server.h"
#include "view/view_transport.h"

namespace zv::tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Fixed, so that the tests can write out the expected address, cookie and headers. Child processes
// get it through their environment, in-process views through their settings.
constexpr char kToken[] = "view-guard-test-token-0123";

// A `zelvane view` process with the token above, its address read from its first line.
class ViewProcess {
public:
    // Starts the child and blocks until it has printed one line or closed its stdout. On failure
    // port_ stays 0, which is why the tests check Port() before they use the view.
    explicit ViewProcess(std::vector<std::string> args) {
        int out[2];
        int err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            setenv("ZELVANE_VIEW_TOKEN", kToken, 1);
            std::vector<char*> argv = {const_cast<char*>("zelvane"), const_cast<char*>("view")};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(ZELVANE_TOOL_PATH, argv.data());
            // Reached only if execv fails. _exit leaves without running the exit handlers or
            // flushing the stdio buffers copied from the test process. The parent then reads an
            // empty first line.
            _exit(127);
        }
        // The parent must give up its copies of the write ends. While it held them, the reads here
        // and in Wait would never see the end of the stream, even after the child had exited.
        close(out[1]);
        close(err[1]);
        err_ = err[0];
        std::string line;
        // Reads byte by byte to stop exactly at the newline, or at the end of the stream when the
        // child exits without printing anything.
        for (char c; read(out[0], &c, 1) == 1 && c != '\n';) line += c;
        close(out[0]);
        first_line_ = line;
        const std::string prefix = "http://127.0.0.1:";
        // The port is followed by a slash, where atoi stops, so the token after it does not
        // disturb the number.
        if (line.rfind(prefix, 0) == 0) port_ = std::atoi(line.c_str() + prefix.size());
    }
    ~ViewProcess() {
        // Signals only a child that has not been waited for. After waitpid the system may give the
        // same pid to another process.
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGTERM);
            Wait();
        }
        if (err_ >= 0) close(err_);
    }
    // The exit status once the process ends, and what it wrote on stderr.
    int Wait() {
        // A second call returns the stored status. The pid test matters when nothing was started:
        // waitpid with -1 would wait for any child of the test process.
        if (status_ >= 0 || pid_ <= 0) return status_;
        int st = 0;
        waitpid(pid_, &st, 0);
        // A death by signal becomes 128 plus its number, as shells report it: SIGTERM, 15, gives
        // 143. The result is never negative, so a negative status_ can mean that the child has not
        // been waited for.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        for (char buf[512]; true;) {
            const ssize_t n = read(err_, buf, sizeof buf);
            if (n <= 0) break;
            stderr_.append(buf, static_cast<std::size_t>(n));
        }
        return status_;
    }
    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    const std::string& FirstLine() const { return first_line_; }
    const std::string& Stderr() const { return stderr_; }

    // Returns a new client each time, already carrying the token, so threads can each have their
    // own connection to the same view.
    httplib::Client Client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(60, 0);
        c.set_bearer_token_auth(kToken);
        return c;
    }

    // The most memory the process has held, in KiB.
    long PeakKiB() const {
        // Linux keeps the peak resident size in the VmHWM line, whose label is 6 characters long.
        // The peak never falls while the program runs, so the difference between two readings also
        // catches memory that was taken and released in between.
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
        }
        return -1;
    }

private:
    // -1 means that no child was started. The destructor and Wait both rely on it.
    pid_t pid_ = -1;
    int err_ = -1;
    int port_ = 0;
    int status_ = -1;
    std::string first_line_;
    std::string stderr_;
};

// Returns a connected socket that the caller must close, or -1. The close-on-exec flag keeps a
// view started later from inheriting the connection and holding it open after the test has closed
// it.
int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    // After 30 seconds of silence recv fails, so a server that never answers makes a test fail
    // instead of hanging it.
    timeval t{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    return fd;
}

// send may take only part of the bytes, so the loop continues from where it stopped. MSG_NOSIGNAL
// turns a connection closed by the server into a false result, where SIGPIPE would end the test
// process.
bool SendAll(int fd, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// Ends when the server closes, on an error or at the receive timeout, and returns whatever
// arrived. It suits only connections that one of the two sides brings to an end.
std::string ReadToEnd(int fd) {
    std::string got;
    for (char buf[65536];;) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return got;
        got.append(buf, static_cast<std::size_t>(n));
    }
}

// The bytes sent on one connection, the client then half-closed; everything the server sent.
std::string Exchange(int port, const std::string& bytes) {
    const int fd = Connect(port);
    if (fd < 0) return {};
    // The result is ignored because a server may refuse and close before it has read everything,
    // and its answer is still wanted.
    SendAll(fd, bytes);
    // Marks the end of the requests while leaving the reading side open. Without it the server
    // could keep the connection for another request, and ReadToEnd would wait for the timeout.
    shutdown(fd, SHUT_WR);
    std::string got = ReadToEnd(fd);
    close(fd);
    return got;
}

// Sends `piece` again and again after `head` until the server stops reading or `limit` bytes
// went out; then what the server answered. The server must refuse long before the limit.
std::string Flood(int port, const std::string& head, const std::string& piece, std::size_t limit) {
    const int fd = Connect(port);
    if (fd < 0) return {};
    bool sending = SendAll(fd, head);
    // A failed send ends the loop without being an error, since it is how the server's refusal
    // shows here. Unlike Exchange, this never half-closes, so the server has to end the connection
    // itself.
    for (std::size_t sent = head.size(); sending && sent < limit; sent += piece.size()) {
        sending = SendAll(fd, piece);
    }
    std::string got = ReadToEnd(fd);
    close(fd);
    return got;
}

// The status codes of the answers in `bytes`, in order, each answer's body skipped by its length.
std::vector<int> Statuses(const std::string& bytes) {
    std::vector<int> out;
    // Steps from one answer to the next: each round moves to the byte after the body, and the loop
    // ends where no status line begins.
    for (std::size_t at = 0; bytes.compare(at, 9, "HTTP/1.1 ") == 0;) {
        const std::size_t end = bytes.find("\r\n\r\n", at);
        if (end == std::string::npos) break;
        const int status = std::atoi(bytes.c_str() + at + 9);
        // 100 Continue is an interim answer that comes before the real one. Leaving it out gives a
        // request with an expectation a single status, like the others.
        if (status != 100) out.push_back(status);
        const std::string head = bytes.substr(at, end - at);
        const std::size_t length = head.find("Content-Length: ");
        // The 4 skips the blank line and the 16 the header's name, colon and space. An answer
        // without a length counts as having no body. With a head ending at offset 120 and a length
        // of 30, the next answer starts at 154.
        at = end + 4 + (length == std::string::npos ? 0 : std::stoul(head.substr(length + 16)));
    }
    return out;
}

// Anything in extra must be whole header lines, each with its line ending, because the blank line
// that closes the head follows directly.
std::string Get(int port, const std::string& target, const std::string& extra = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nAuthorization: Bearer " + kToken + "\r\n" + extra + "\r\n";
}

// An in-process view at 16x9 without a socket: AnswerBytes plays a connection's bytes.
class MemoryView {
public:
    MemoryView() {
        o_.width = 16;
        o_.height = 9;
        std::string error;
        EXPECT_TRUE(session_.Open(ZELVANE_MODULE_PATH, o_, nullptr, &error)) << error;
        ViewSettings settings;
        settings.token = kToken;
        server_ = std::make_unique<ViewServer>(session_, o_, settings);
    }
    ~MemoryView() {
        // The server was given the session, so it goes first. The members would be destroyed only
        // after this body, which is too late, since the session is closed explicitly here.
        server_.reset();
        std::string error;
        EXPECT_TRUE(session_.Close(&error)) << error;
    }
    std::string Answer(const std::string& bytes) { return server_->AnswerBytes(bytes); }

private:
    RenderOptions o_;
    RenderSession session_;
    std::unique_ptr<ViewServer> server_;
};

// The counterpart of Get for the in-process view, with port 0 because there is no socket. The
// caller appends any body after the returned head.
std::string Head(const std::string& method, const std::string& target, const std::string& headers) {
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:0\r\nAuthorization: Bearer " +
           kToken + "\r\n" + headers + "\r\n";
}

TEST(ViewGuard, FramingOutsideTheCapsIsRefusedWithAReason) {
    MemoryView view;
    const std::string body = R"({"hue": 90})";
    // Kept as one whole header line, so that a case can repeat it or combine it with another
    // framing header.
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int> statuses;
    };
    // The good chunked body splits the 11 bytes of the plain one into 5 and 6, with an extension
    // and a trailer to be ignored. The body cap is 262144 bytes, 0x40000: one case fills it with a
    // chunk and adds one byte more, another only announces 262145 and must be refused on the
    // number alone.
    const Case cases[] = {
        {"a plain body", Head("POST", "/api/params", length) + body, {200}},
        {"a chunked body",
         Head("POST", "/api/params", "Transfer-Encoding: chunked\r\n") +
             "5\r\n{\"hue\r\n6;ext=1\r\n\": 90}\r\n0\r\nTrailer: x\r\n\r\n",
         {200}},
        {"a chunked body over the cap",
         Head("POST", "/api/events", "Transfer-Encoding: chunked\r\n") + "40000\r\n" +
             std::string(0x40000, 'x') + "\r\n1\r\nx\r\n0\r\n\r\n",
         {413}},
        {"a length over the cap", Head("POST", "/api/events", "Content-Length: 262145\r\n"), {413}},
        {"a length and a coding",
         Head("POST", "/api/params", length + "Transfer-Encoding: chunked\r\n") + body,
         {400}},
        {"two lengths", Head("POST", "/api/params", length + length) + body, {400}},
        {"a length not a number", Head("POST", "/api/params", "Content-Length: 1e3\r\n"), {400}},
        {"a coding other than chunked",
         Head("POST", "/api/params", "Transfer-Encoding: gzip, chunked\r\n"),
         {501}},
        {"a compressed body",
         Head("POST", "/api/params", length + "Content-Encoding: gzip\r\n"),
         {415}},
        {"a bad chunk size",
         Head("POST", "/api/params", "Transfer-Encoding: chunked\r\n") + "zz\r\n",
         {400}},
        {"a huge chunk size",
         Head("POST", "/api/params", "Transfer-Encoding: chunked\r\n") + "fffffffff\r\n",
         {400}},
        {"a request line over the cap",
         "GET /" + std::string(ViewLimits::kRequestLine, 'a') + " HTTP/1.1\r\n\r\n",
         {414}},
        {"a header line over the cap",
         Head("GET", "/api/params", "X-Big: " + std::string(ViewLimits::kHeaderLine, 'b') + "\r\n"),
         {431}},
        {"too many headers",
         [] {
             std::string h;
             // The loop runs one past the cap. The lines are tiny, so it is their count that is
             // refused and not their size.
             for (int i = 0; i <= ViewLimits::kHeaderCount; ++i)
                 h += "X-" + std::to_string(i) + ": 1\r\n";
             return Head("GET", "/api/params", h);
         }(),
         {431}},
        {"headers near the caps, read in several pieces",
         [] {
             std::string h;
             // Ten lines of 657 bytes and eighty of 658 make 59,210 bytes, more than one small
             // read would bring, while each line and their count stay within the caps.
             for (int i = 0; i < 90; ++i)
                 h += "X-" + std::to_string(i) + ": " + std::string(650, 'v') + "\r\n";
             return Head("GET", "/api/params", h);
         }(),
         {200}},
        {"two hosts", Head("GET", "/api/params", "Host: elsewhere.example\r\n"), {400}},
        {"a folded header", Head("GET", "/api/params", "X-A: 1\r\n continued\r\n"), {400}},
        {"a header without a colon", Head("GET", "/api/params", "X-A 1\r\n"), {400}},
        {"an expectation met",
         Head("POST", "/api/params", length + "Expect: 100-continue\r\n") + body,
         {200}},
        {"an expectation not met",
         Head("POST", "/api/params", length + "Expect: magic\r\n"),
         {417}},
        {"a head that ends early", Head("GET", "/api/params", "").substr(0, 30), {400}},
        {"a body that ends early", Head("POST", "/api/params", length) + "{", {400}},
        {"three requests in one go",
         Head("GET", "/api/params", "") + Head("GET", "/nothing", "") +
             Head("POST", "/api/params", length) + body,
         {200, 404, 200}},
        {"a request after a refused one",
         Head("POST", "/api/params", "Content-Length: x\r\n") + Head("GET", "/api/params", ""),
         {400}},
        {"a close asked",
         Head("GET", "/api/params", "Connection: close\r\n") + Head("GET", "/api/params", ""),
         {200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = view.Answer(c.bytes);
        // The list also shows where the connection ended. After a refused length the start of the
        // next request is unknown, so the second request there gets no answer, and neither does
        // one that follows a requested close.
        EXPECT_EQ(Statuses(answer), c.statuses) << answer.substr(0, 400);
    }
}

TEST(ViewGuard, ManyRangesGetOneWholeAnswer) {
    MemoryView view;
    const std::string plain = view.Answer(Head("GET", "/api/frame?format=rgba", ""));
    std::string ranges = "Range: bytes=0-0";
    // Adds 999 ranges of one byte each to the first, such as 1-1 and 2-2, for a thousand in all.
    for (int i = 1; i < 1000; ++i) ranges += "," + std::to_string(i) + "-" + std::to_string(i);
    const std::string ranged = view.Answer(Head("GET", "/api/frame?format=rgba", ranges + "\r\n"));
    EXPECT_EQ(Statuses(ranged), std::vector<int>{200});
    // A multipart body would repeat part headers for every range and could grow far beyond the
    // frame itself.
    EXPECT_EQ(ranged.find("multipart"), std::string::npos);
    // The same answer but for its timing headers.
    EXPECT_EQ(ranged.size() / 100, plain.size() / 100);
    // From the blank line on, the two answers must match byte for byte.
    EXPECT_EQ(ranged.substr(ranged.find("\r\n\r\n")), plain.substr(plain.find("\r\n\r\n")));
}

TEST(ViewGuard, FloodsAreRefusedWithTheServersMemoryBounded) {
    ViewProcess view({"--size", "16x9"});
    ASSERT_GT(view.Port(), 0) << view.FirstLine();
    const int port = view.Port();
    // Read once the view is listening, so that its start-up memory is not counted against the
    // floods.
    const long before = view.PeakKiB();
    const std::string mib(1 << 20, 'x');
    struct Case {
        const char* what;
        std::string head;
        std::string piece;
        int status;
    };
    char chunk[16];
    // Chunk sizes are hexadecimal: 1 MiB is written as 100000. Each repeated piece is then a
    // complete chunk, and the framing stays valid for as long as the flood lasts.
    std::snprintf(chunk, sizeof chunk, "%zx\r\n", mib.size());
    // None of these heads carries the token, yet the expected statuses are those of the caps and
    // not 403. The limits therefore have to act while the request is still being read.
    const Case cases[] = {
        {"a chunked body of 512 MiB",
         "POST /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
             "\r\nTransfer-Encoding: chunked\r\n\r\n",
         chunk + mib + "\r\n", 413},
        {"one header line of 512 MiB", "GET / HTTP/1.1\r\nX-Long: ", mib, 431},
        {"512 MiB of short headers", "GET / HTTP/1.1\r\n",
         [] {
             // Each line is 11 bytes, so the piece comes to 95,326 whole lines. It ends on a line
             // boundary, and repeated pieces form more short headers, never one long line.
             std::string h;
             while (h.size() < (1 << 20)) h += "X-Many: 1\r\n";
             return h;
         }(),
         431},
        {"a request line of 512 MiB", "GET /", mib, 414},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = Flood(port, c.head, c.piece, std::size_t{512} << 20);
        EXPECT_EQ(Statuses(answer), std::vector<int>{c.status}) << answer.substr(0, 200);
    }
    const long after = view.PeakKiB();
    // PeakKiB gives -1 when it finds no figure, and the difference below would then mean nothing.
    ASSERT_GT(before, 0);
    // The peak covers all four floods together. It may rise by less than 64 MiB, an eighth of a
    // single flood, so a server that stored what it was sent would fail.
    EXPECT_LT(after - before, 64 * 1024)
        << "peak " << before << " KiB before, " << after << " KiB after";
    // And the view answers as before.
    auto client = view.Client();
    const auto res = client.Get("/api/params");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST(ViewGuard, PipelinedAndHalfClosedRequestsAreAnsweredInOrder) {
    ViewProcess view({"--size", "16x9"});
    ASSERT_GT(view.Port(), 0) << view.FirstLine();
    const int port = view.Port();
    const std::string body = R"({"palette": 3})";
    const std::string post =
        "POST /api/params HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nAuthorization: Bearer " + kToken +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // Sent, then half-closed: the change is made and answered.
    std::string answer = Exchange(port, post);
    EXPECT_EQ(Statuses(answer), std::vector<int>{200}) << answer.substr(0, 300);
    // The answer's command already holds the new palette, so the change was applied before the
    // answer was written.
    EXPECT_NE(answer.find("--param palette=3"), std::string::npos);
    // Three in one write: three answers, in the order asked.
    answer = Exchange(port, Get(port, "/api/params") + Get(port, "/no-such") +
                                Get(port, "/api/frame?format=rgba"));
    EXPECT_EQ(Statuses(answer), (std::vector<int>{200, 404, 200}));
    // Each text belongs to one of the three answers: the parameters, the 404 and the frame.
    // Comparing their positions shows the order, which the two equal 200 statuses alone could not.
    EXPECT_LT(answer.find("\"command\""), answer.find("no such page"));
    EXPECT_LT(answer.find("no such page"), answer.find("X-Zelvane-Size: 16x9"));
}

TEST(ViewGuard, SlowClientsLeaveThePageAnswered) {
    ViewProcess view({"--size", "16x9"});
    ASSERT_GT(view.Port(), 0) << view.FirstLine();
    // 32 connections that began a request and send no more, holding a worker each.
    std::vector<int> idle;
    for (int i = 0; i < 32; ++i) {
        const int fd = Connect(view.Port());
        ASSERT_GE(fd, 0);
        // The bytes stop inside the Host line, so the head is never complete and the server has to
        // go on waiting for the rest.
        SendAll(fd, "GET /api/params HTTP/1.1\r\nHost: 127.0.0.1:");
        idle.push_back(fd);
    }
    // Gives the server time to take up the idle connections. Otherwise the request below could be
    // answered before they hold anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto client = view.Client();
    const auto start = Clock::now();
    const auto res = client.Get("/api/params");
    const auto took = Clock::now() - start;
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Measured around the request alone. A server that first had to wait for an idle connection to
    // give up would take longer than this.
    EXPECT_LT(took, std::chrono::seconds(1));
    // Beyond the limit of connections, a clear 503 rather than a wait.
    for (int i = 32; i < ViewLimits::kConnections; ++i) {
        // These connections send nothing at all. Together with the first 32 they bring the number
        // held open to the limit.
        const int fd = Connect(view.Port());
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string refused = Exchange(view.Port(), Get(view.Port(), "/api/params"));
    EXPECT_EQ(Statuses(refused), std::vector<int>{503}) << refused;
    // Closed only now, because closing one earlier would free a place and the last request might
    // be accepted.
    for (const int fd : idle) close(fd);
}

TEST(ViewGuard, ASecondViewOnTheSamePortIsRefused) {
    ViewProcess first({"--size", "16x9"});
    ASSERT_GT(first.Port(), 0) << first.FirstLine();
    ViewProcess second({"--size", "16x9", "--port", std::to_string(first.Port())});
    // The refused view prints no address, so its stdout ends at once and the line is empty.
    EXPECT_EQ(second.FirstLine(), "");
    // Wait must come before Stderr, since it is what collects the text. The status here is 1,
    // while a bad argument gives 2.
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(second.Stderr(), "zelvane view: cannot listen on 127.0.0.1:" +
                                   std::to_string(first.Port()) + ": the port is in use\n");
}

TEST(ViewGuard, EveryRequestNeedsTheToken) {
    ViewProcess view({"--size", "16x9"});
    ASSERT_GT(view.Port(), 0) << view.FirstLine();
    EXPECT_EQ(view.FirstLine(),
              "http://127.0.0.1:" + std::to_string(view.Port()) + "/?token=" + kToken);
    // Unlike ViewProcess::Client, this client adds no token by itself, so each case sends only
    // what its row lists.
    httplib::Client bare("127.0.0.1", view.Port());
    // Browsers do not separate cookies by port, so the port is part of the name. Two views on one
    // machine would otherwise overwrite each other's cookie.
    const std::string cookie = "zelvane-view-" + std::to_string(view.Port());
    struct Case {
        const char* what;
        httplib::Headers headers;
        std::string query;
        int status;
    };
    // The other view's cookie holds the right token under the wrong name and is still refused, so
    // both name and value count. The good cookie stands second in its header, which must therefore
    // be searched and not just compared.
    const Case cases[] = {
        {"nothing", {}, "", 403},
        {"a wrong token", {}, "?token=nope", 403},
        {"a wrong bearer", {{"Authorization", "Bearer nope"}}, "", 403},
        {"the token with a letter more", {}, std::string("?token=") + kToken + "x", 403},
        {"another view's cookie", {{"Cookie", "zelvane-view-1=" + std::string(kToken)}}, "", 403},
        {"the query", {}, std::string("?token=") + kToken, 200},
        {"the bearer", {{"Authorization", std::string("Bearer ") + kToken}}, "", 200},
        {"the cookie", {{"Cookie", "a=b; " + cookie + "=" + kToken}}, "", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* path : {"/", "/view.js", "/api/params", "/api/frame", "/no-such"}) {
            SCOPED_TRACE(path);
            const auto res = bare.Get((path + c.query).c_str(), c.headers);
            ASSERT_TRUE(res);
            // The unknown path gives 404 only to a client with the token. Without it the answer is
            // 403 as for any other path, so nothing shows which pages exist.
            EXPECT_EQ(res->status,
                      std::string(path) == "/no-such" && c.status == 200 ? 404 : c.status);
        }
        const auto post = bare.Post(("/api/params" + c.query).c_str(), c.headers,
                                    R"({"palette": 3})", "application/json");
        ASSERT_TRUE(post);
        EXPECT_EQ(post->status, c.status);
    }
    // The page opened at the address keeps the token in a cookie its scripts cannot read.
    const auto page = bare.Get((std::string("/?token=") + kToken).c_str());
    ASSERT_TRUE(page);
    // SameSite=Strict keeps the browser from sending the cookie with requests that other sites
    // start.
    EXPECT_EQ(page->get_header_value("Set-Cookie"),
              cookie + "=" + kToken + "; Path=/; HttpOnly; SameSite=Strict");
}

TEST(ViewGuard, OtherPagesCannotFrameThePageNorLoadItsAnswers) {
    MemoryView view;
    const std::string page = view.Answer(Head("GET", "/", ""));
    EXPECT_NE(page.find("X-Frame-Options: DENY\r\n"), std::string::npos);
    const std::size_t csp = page.find("Content-Security-Policy: ");
    ASSERT_NE(csp, std::string::npos);
    // The search stays within the policy's own header line, so the same words elsewhere in the
    // page cannot satisfy it.
    EXPECT_NE(page.substr(csp, page.find("\r\n", csp) - csp).find("frame-ancestors 'none'"),
              std::string::npos);
    for (const char* path : {"/api/params", "/api/frame", "/api/frame?format=rgba"}) {
        SCOPED_TRACE(path);
        // This header tells browsers not to give the answer to a page of another origin that
        // embeds it, for instance as an image.
        EXPECT_NE(view.Answer(Head("GET", path, ""))
                      .find("Cross-Origin-Resource-Policy: same-origin\r\n"),
                  std::string::npos);
    }
}

TEST(ViewGuard, TwoViewsSavingIntoOneDirectoryKeepEveryFile) {
    const fs::path dir =
        fs::temp_directory_path() / ("zelvane_view_saves_" + std::to_string(getpid()));
    // Process numbers are reused, so a directory left by an earlier run could hold files that
    // would spoil the count.
    fs::remove_all(dir);
    fs::create_directories(dir);
    ViewProcess a({"--size", "16x9", "--save-dir", dir.string()});
    ViewProcess b({"--size", "16x9", "--save-dir", dir.string()});
    ASSERT_GT(a.Port(), 0);
    ASSERT_GT(b.Port(), 0);
    constexpr int kSaves = 12;
    std::atomic<int> saved{0};
    std::vector<std::thread> savers;
    // Each view gets two threads, so saves compete both inside one process and between the two.
    for (const ViewProcess* v : {&a, &b, &a, &b}) {
        // The pointer is captured by value because the loop variable changes before the thread may
        // have read it. Everything else is shared by reference and outlives the joins below.
        savers.emplace_back([&, v] {
            auto client = v->Client();
            for (int i = 0; i < kSaves; ++i) {
                const auto res = client.Post("/api/save", "", "text/plain");
                if (res && res->status == 200) ++saved;
            }
        });
    }
    for (std::thread& t : savers) t.join();
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.path().extension() == ".png";
    EXPECT_EQ(saved.load(), 4 * kSaves);
    // Two saves that chose the same name would both report success but leave one file. Equal
    // counts, 48 each, rule that out.
    EXPECT_EQ(files, saved.load());
    fs::remove_all(dir);
}

TEST(ViewGuard, ValuesTheModuleLeftPastTheRangeComeBack) {
    ViewProcess view({"--size", "16x9"});
    ASSERT_GT(view.Port(), 0) << view.FirstLine();
    auto client = view.Client();
    // Gives the status and body of one change. A request without an answer becomes status 0, which
    // fails the comparisons instead of dereferencing an empty result.
    const auto set = [&](const std::string& body) {
        const auto res = client.Post("/api/params", body, "application/json");
        return res ? std::make_pair(res->status, res->body) : std::make_pair(0, std::string());
    };
    // 99 is still within the slider's range, which ends at 100, so the change is accepted and the
    // key events then start just below the end.
    ASSERT_EQ(set(R"({"mandel_magnification": 99})").first, 200);
    // The zoom key adds to the magnification without a clamp.
    const auto zoomed = client.Post(
        "/api/events", "key 0x8000002E\nkey 0x8000002E\nkey 0x8000002E\n", "text/plain");
    ASSERT_TRUE(zoomed && zoomed->status == 200);
    const json state = json::parse(client.Get("/api/params")->body);
    double past = 0;
    for (const json& p : state["params"]) {
        if (p["name"] == "mandel_magnification") past = p["value"];
    }
    // Everything after this needs a value that really lies past the range, so the test stops here
    // if the events did not produce one.
    ASSERT_GT(past, 100);
    const std::string command = state["command"];
    ASSERT_NE(command.find("--param mandel_magnification="), std::string::npos) << command;

    // "Copy command": zelvane render takes it, with a note.
    const fs::path out =
        fs::temp_directory_path() / ("zelvane_past_" + std::to_string(getpid()) + ".png");
    // The command's leading program name is replaced by the quoted path of the built tool. The
    // order of the redirections matters: stderr goes to the pipe first and stdout is then
    // discarded. The other way round, both would be lost.
    const std::string run = std::string("'") + ZELVANE_TOOL_PATH + "'" +
                            command.substr(std::string("zelvane").size()) + " -o '" + out.string() +
                            "' --quiet 2>&1 >/dev/null";
    FILE* p = popen(run.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    for (char buf[512]; std::fgets(buf, sizeof buf, p) != nullptr;) said += buf;
    EXPECT_EQ(pclose(p), 0) << run << "\n" << said;
    EXPECT_NE(said.find("zelvane render: note: mandel_magnification: "), std::string::npos) << said;
    // One newline means one line of output, so the note is the only thing printed.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(fs::exists(out));
    fs::remove(out);

    // Undo of a later change sends the value back: taken, with a note.
    ASSERT_EQ(set(R"({"mandel_magnification": 50})").first, 200);
    char back[64];
    // Seventeen significant digits identify a double exactly, so the view gets back the very value
    // that it reported.
    std::snprintf(back, sizeof back, R"({"mandel_magnification": %.17g})", past);
    const auto [status, body] = set(back);
    EXPECT_EQ(status, 200) << body;
    EXPECT_EQ(json::parse(body)["notes"].size(), 1u) << body;
    // What a user types past anything the module reached stays refused.
    const auto typed = set(R"({"mandel_magnification": 1000})");
    EXPECT_EQ(typed.first, 400);
    // The whole message is compared, range included: a value that the events reached does not
    // widen the range told to the user.
    EXPECT_EQ(typed.second, "mandel_magnification: '1000' is outside -29 to 100\n");
    // So do values past the range of sliders no event moves.
    EXPECT_EQ(set(R"({"mandel_escape_limit": 0.5})").first, 400);
}

TEST(ViewGuard, NumbersOutOfReachAreRefusedAsParamRefusesThem) {
    MemoryView view;
    // A double would turn 1e-400 into zero and 1e400 into infinity. Both must be refused and not
    // silently changed, even inside an array under a name that is no parameter.
    for (const char* body : {R"({"hue": 1e-400})", R"({"mandel_x": -1e-400})", R"({"hue": 1e400})",
                             R"({"hue": 90, "x": [1e-999]})"}) {
        SCOPED_TRACE(body);
        const std::string answer =
            view.Answer(Head("POST", "/api/params",
                             "Content-Length: " + std::to_string(std::strlen(body)) + "\r\n") +
                        body);
        EXPECT_EQ(Statuses(answer), std::vector<int>{400});
        EXPECT_NE(answer.find("is not a finite number"), std::string::npos) << answer;
    }
}

TEST(ViewGuard, PathsArePrintedQuoted) {
    // The escape character begins a terminal control sequence, here one for colour. Printed raw it
    // would act on the terminal, so the message must show it as the text \x1B.
    ViewProcess bad({"--size", "16x9", "--save-dir", "no\x1b[31mwhere"});
    EXPECT_EQ(bad.Wait(), 2);
    EXPECT_NE(bad.Stderr().find("--save-dir 'no\\x1B[31mwhere' is not a directory"),
              std::string::npos)
        << bad.Stderr();
    // This directory really exists, with spaces and an escape character in its name, so the save
    // succeeds and its message has to carry the path.
    const fs::path dir =
        fs::temp_directory_path() / ("zelvane view \x1b saves " + std::to_string(getpid()));
    fs::create_directories(dir);
    ViewProcess view({"--size", "16x9", "--save-dir", dir.string()});
    ASSERT_GT(view.Port(), 0);
    const auto res = view.Client().Post("/api/save", "", "text/plain");
    ASSERT_TRUE(res && res->status == 200);
    const std::string message = json::parse(res->body)["message"];
    // The text is parsed from the JSON first, so this checks the message that a page would show
    // and not merely the way JSON escapes it.
    EXPECT_EQ(message.find('\x1b'), std::string::npos);
    EXPECT_NE(message.find("\\x1B saves"), std::string::npos) << message;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zv::tools
