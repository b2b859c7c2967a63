// Reading requests off a connection within the caps, answering them one after the other through
// httplib, and closing so that the last answer arrives.
#include "view/view_transport.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "text/names.h"

namespace zv::tools {
namespace {

using Clock = std::chrono::steady_clock;
using L = ViewLimits;

// The most bytes one Fill takes from the wire, and how far at_ may advance before Fill compacts
// the buffer.
constexpr std::size_t kReadPiece = 16384;
constexpr std::size_t kChunkLine = 1024;                 // a chunk's size and its extensions
constexpr auto kSlice = std::chrono::milliseconds(100);  // how often a wait looks for a stop

// Where a connection's bytes come from and go to: a socket, or memory for the fuzz target.
class Wire {
public:
    virtual ~Wire() = default;
    // Up to n bytes by `deadline`: the count, 0 when the client sends nothing more, -1 when the
    // deadline passed, the server is stopping or the socket failed.
    virtual long Read(char* p, std::size_t n, Clock::time_point deadline) = 0;
    // True once all n bytes are handed over; a failure does not tell how many were.
    virtual bool Write(const char* p, std::size_t n) = 0;
    virtual bool Stopping() const { return false; }
    virtual int Socket() const { return -1; }
};

class SocketWire : public Wire {
public:
    // Takes over fd but has no destructor that closes it, so the owner must call Close once. The
    // flag is the server's and must outlive the wire.
    SocketWire(int fd, const std::atomic<bool>& halting) : fd_(fd), halting_(halting) {}

    // Waits in slices of at most kSlice instead of one long poll, so a stop is noticed soon even
    // when the deadline is far off.
    long Read(char* p, std::size_t n, Clock::time_point deadline) override {
        for (;;) {
            if (Stopping()) return -1;
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) return -1;
            pollfd pfd{fd_, POLLIN, 0};
            const auto wait = std::min<Clock::duration>(left, kSlice);
            // The cast rounds down, so 1 is added: with 0.4 ms left poll waits 1 ms, where a
            // timeout of 0 would spin until the deadline.
            const int ready =
                poll(&pfd, 1,
                     static_cast<int>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) +
                         1);
            if (ready < 0 && errno != EINTR) return -1;
            // An elapsed slice or an interrupted poll goes round again, back to the checks of the
            // stop flag and the deadline.
            if (ready <= 0) continue;
            const ssize_t got = recv(fd_, p, n, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // A count of 0 is the client's orderly end of sending and is passed on as such, apart
            // from the -1 of a failure.
            return got < 0 ? -1 : static_cast<long>(got);
        }
    }

    // Sends all n bytes or fails. kWriteSeconds limits each wait for room, not the whole answer,
    // so a slow client that keeps reading is served to the end. The stop flag is not looked at, so
    // an answer under way is finished.
    bool Write(const char* p, std::size_t n) override {
        while (n > 0) {
            pollfd pfd{fd_, POLLOUT, 0};
            const int ready = poll(&pfd, 1, L::kWriteSeconds * 1000);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            // Without MSG_NOSIGNAL a client that has gone away would raise SIGPIPE, which by
            // default ends the process.
            const ssize_t sent = send(fd_, p, n, MSG_NOSIGNAL);
            if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (sent <= 0) return false;
            p += sent;
            n -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    bool Stopping() const override { return halting_.load(); }
    int Socket() const override { return fd_; }

    // Ends the answers, then reads what the client still sends for a moment before closing: a
    // close with unread bytes would reset the connection and could lose the last answer.
    void Close() {
        shutdown(fd_, SHUT_WR);
        char sink[4096];
        const auto until = Clock::now() + std::chrono::seconds(1);
        // The drain ends after a second, after about kBody bytes, or when the client closes. Once
        // the server is stopping, Read returns -1 at once and nothing is drained.
        for (std::size_t drained = 0; drained < L::kBody;) {
            const long got = Read(sink, sizeof sink, until);
            if (got <= 0) break;
            drained += static_cast<std::size_t>(got);
        }
        close(fd_);
    }

private:
    int fd_;
    const std::atomic<bool>& halting_;
};

class MemoryWire : public Wire {
public:
    explicit MemoryWire(const std::string& in) : in_(in) {}
    // Ignores the deadline: when the input is used up it returns 0, which the reader takes for a
    // client that has half-closed.
    long Read(char* p, std::size_t n, Clock::time_point) override {
        const std::size_t take = std::min(n, in_.size() - at_);
        std::memcpy(p, in_.data() + at_, take);
        at_ += take;
        return static_cast<long>(take);
    }
    bool Write(const char* p, std::size_t n) override {
        out_.append(p, n);
        return true;
    }
    std::string& Out() { return out_; }

private:
    // A reference, not a copy: the input must outlive the wire.
    const std::string& in_;
    std::size_t at_ = 0;
    std::string out_;
};

// One request, rebuilt whole, as httplib reads it; its answer goes straight to the wire.
class RequestStream : public httplib::Stream {
public:
    RequestStream(std::string bytes, Wire& wire) : bytes_(std::move(bytes)), wire_(wire) {}
    bool is_readable() const override { return at_ < bytes_.size(); }
    bool is_writable() const override { return true; }
    // Returns 0 at the end of the one request, so httplib cannot read on into the next one on the
    // connection.
    ssize_t read(char* p, size_t n) override {
        const std::size_t take = std::min(n, bytes_.size() - at_);
        std::memcpy(p, bytes_.data() + at_, take);
        at_ += take;
        return static_cast<ssize_t>(take);
    }
    // Reports all or nothing, since Wire::Write gives no partial count.
    ssize_t write(const char* p, size_t n) override {
        return wire_.Write(p, n) ? static_cast<ssize_t>(n) : -1;
    }
    // The same fixed address for a socket and for memory, so handlers cannot tell clients apart by
    // it.
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return wire_.Socket(); }

private:
    std::string bytes_;
    std::size_t at_ = 0;
    Wire& wire_;
};

struct Refusal {
    int status = 400;
    // Without a line end; WriteRefusal adds it.
    std::string message;
};

// A status newly used in a refusal needs its case here, or its status line says just "Error".
const char* Reason(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 417:
            return "Expectation Failed";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

// A refusal the reader gives itself, before httplib or a handler sees the request; the
// connection is closed after it, since what follows cannot be told from the refused request.
void WriteRefusal(Wire& wire, const Refusal& r) {
    // The newline is added before the length is taken: "two Host headers" has 16 characters and is
    // sent with Content-Length 17.
    const std::string body = r.message + "\n";
    const std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) +
                             "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                             std::to_string(body.size()) +
                             "\r\nConnection: close\r\nCache-Control: no-store\r\n"
                             "X-Content-Type-Options: nosniff\r\n\r\n";
    (void)(wire.Write(head.data(), head.size()) && wire.Write(body.data(), body.size()));
}

// A space is not among them, so "Host : x", with a space before the colon, is refused as a header
// line.
bool IsTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// The result points into the caller's string and is valid only as long as that string is
// unchanged.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

struct Header {
    std::string name;  // as sent
    // Lookups use this form, since header names ignore case; the rebuilt request uses the name as
    // sent.
    std::string key;   // in lower case
    std::string value;
};

// Headers that the reader answers for itself and does not pass on: the body's framing (it
// passes the body whole with its length), a content coding (refused), an expectation (met
// here) and ranges (every answer is generated and given whole).
bool Dropped(const std::string& key) {
    return key == "content-length" || key == "transfer-encoding" || key == "content-encoding" ||
           key == "expect" || key == "range" || key == "if-range";
}

// The requests of one connection, read one at a time from what has arrived; nothing beyond
// what the current request needs is read, so a client's pipelined bytes wait in its socket.
class RequestReader {
public:
    explicit RequestReader(Wire& wire) : wire_(wire) {}

    // End means there is nothing to answer and the connection just closes. After Refused the place
    // in the bytes may be in the middle of a request, so Next must not be called again.
    enum class Got { Request, End, Refused };

    Got Next(std::string* request, Refusal* refusal) {
        // The idle wait applies only when no bytes are left over from the last read. A client that
        // stays silent through it, or closes, gets no answer.
        if (Unread() == 0 && Fill(Clock::now() + std::chrono::seconds(L::kIdleSeconds)) <= 0) {
            return Got::End;
        }
        // One deadline for the whole request, head and body, set when its first bytes are there;
        // sending a byte now and then does not extend it.
        deadline_ = Clock::now() + std::chrono::seconds(L::kRequestSeconds);
        head_bytes_ = 0;
        const Got got = ReadRequest(request, refusal);
        Compact();
        return got;
    }

private:
    // Ended is a client that sent no more, Late a deadline, a stop or a socket failure.
    enum class Line { Ok, TooLong, Ended, Late };

    std::size_t Unread() const { return buf_.size() - at_; }

    void Compact() {
        // Moves the unread bytes to the front, so positions in buf_ taken before this call no
        // longer hold.
        buf_.erase(0, at_);
        at_ = 0;
    }

    long Fill(Clock::time_point deadline) {
        // Waits until more than a piece has been consumed, so that the rest of the buffer is not
        // moved for every short line.
        if (at_ > kReadPiece) Compact();
        char piece[kReadPiece];
        const long got = wire_.Read(piece, sizeof piece, deadline);
        if (got > 0) buf_.append(piece, static_cast<std::size_t>(got));
        return got;
    }

    // Takes one line of at most max bytes, ended by CRLF or a bare LF, and leaves at_ after it.
    // With max 3, "abc" and CRLF passes: the LF is at 4, the end steps back over the CR to 3, and
    // at_ becomes 5.
    Line ReadLine(std::size_t max, std::string* line) {
        // Searched counts from at_, which a Fill may move when it compacts the buffer.
        for (std::size_t searched = 0;;) {
            const std::size_t nl = buf_.find('\n', at_ + searched);
            if (nl != std::string::npos) {
                std::size_t end = nl;
                if (end > at_ && buf_[end - 1] == '\r') --end;
                if (end - at_ > max) return Line::TooLong;
                line->assign(buf_, at_, end - at_);
                at_ = nl + 1;
                return Line::Ok;
            }
            // With no LF yet, max + 1 bytes may still be a full line and its CR; one more cannot
            // be. This also bounds what a client can make the buffer hold by sending no line end.
            if (Unread() > max + 1) return Line::TooLong;
            searched = Unread();
            const long got = Fill(deadline_);
            if (got == 0) return Line::Ended;
            if (got < 0) return Line::Late;
        }
    }

    // Appends to *out, so chunks can be joined in one string. On failure *out is unchanged, and
    // the caller cannot tell an ended connection from a passed deadline.
    bool ReadExact(std::size_t n, std::string* out) {
        while (Unread() < n) {
            if (Fill(deadline_) <= 0) return false;
        }
        out->append(buf_, at_, n);
        at_ += n;
        return true;
    }

    static Got Refuse(Refusal* r, int status, std::string message) {
        *r = {status, std::move(message)};
        return Got::Refused;
    }

    // Turns a failed ReadLine into its answer; too_long and what serve the TooLong case alone.
    // Must not be called with Line::Ok, which would fall to the default.
    Got LineRefusal(Line l, Refusal* r, int too_long, const std::string& what) {
        switch (l) {
            case Line::TooLong:
                return Refuse(r, too_long, what);
            case Line::Late:
                return Refuse(r, 408,
                              "the request did not arrive within " +
                                  std::to_string(L::kRequestSeconds) + " seconds");
            default:
                return Refuse(r, 400, "the request ended before its headers did");
        }
    }

    // A header line or a trailer, counted against the head's caps.
    Got HeadLine(std::string* line, Refusal* r) {
        const Line l = ReadLine(L::kHeaderLine, line);
        if (l != Line::Ok) {
            return LineRefusal(
                l, r, 431, "a header line is over " + std::to_string(L::kHeaderLine) + " bytes");
        }
        // The 2 stands for the line end, counted as CRLF even when the line came with a bare LF.
        head_bytes_ += line->size() + 2;
        if (head_bytes_ > L::kHeaderBytes) {
            return Refuse(r, 431,
                          "the headers are over " + std::to_string(L::kHeaderBytes) + " bytes");
        }
        return Got::Request;
    }

    Got ReadHeaders(std::vector<Header>* headers, Refusal* r) {
        for (;;) {
            std::string line;
            if (const Got g = HeadLine(&line, r); g != Got::Request) return g;
            if (line.empty()) return Got::Request;
            // Checked after the empty line that ends the headers, so exactly kHeaderCount lines
            // still pass.
            if (static_cast<int>(headers->size()) == L::kHeaderCount) {
                return Refuse(r, 431,
                              "more than " + std::to_string(L::kHeaderCount) + " header lines");
            }
            if (line[0] == ' ' || line[0] == '\t') {
                return Refuse(r, 400, "a header line is folded onto the one before");
            }
            const std::size_t colon = line.find(':');
            // Without a colon this is the whole line; the test below refuses that before colon + 1
            // is used.
            const std::string_view name = std::string_view(line).substr(0, colon);
            if (colon == std::string::npos || name.empty() ||
                !std::all_of(name.begin(), name.end(), IsTokenChar)) {
                return Refuse(r, 400, "a header line is not NAME: VALUE");
            }
            const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
            // A tab inside a value is allowed; other control characters are not, so a stray CR
            // cannot reach the rebuilt request.
            if (std::any_of(value.begin(), value.end(), [](char c) {
                    return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
                })) {
                return Refuse(r, 400, "a header value holds a control character");
            }
            headers->push_back({std::string(name), Lower(name), std::string(value)});
        }
    }

    // Joins the chunks into *body, so httplib sees a plain body of known length. For chunks of
    // "abc" and "de" and the closing 0, *body is "abcde".
    Got ReadChunked(std::string* body, Refusal* r) {
        for (;;) {
            std::string line;
            const Line l = ReadLine(kChunkLine, &line);
            if (l != Line::Ok) return LineRefusal(l, r, 400, "a chunk's size line is too long");
            // Drops extensions after a semicolon: "1A;x=y" leaves "1A", which the loop below turns
            // into 1 * 16 + 10 = 26.
            const std::string_view size_text =
                Trim(std::string_view(line).substr(0, line.find(';')));
            std::size_t size = 0;
            // Eight digits give at most 0xffffffff, so the sum below cannot overflow; leading
            // zeros count towards the eight.
            if (size_text.empty() || size_text.size() > 8) {
                return Refuse(r, 400, "a chunk's size is not a hexadecimal number");
            }
            for (const char c : size_text) {
                const char* digits = "0123456789abcdef";
                const char* d = std::strchr(digits, c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
                // strchr also finds the terminator of digits, so a zero byte has to be ruled out
                // separately.
                if (d == nullptr || c == 0) {
                    return Refuse(r, 400, "a chunk's size is not a hexadecimal number");
                }
                size = size * 16 + static_cast<std::size_t>(d - digits);
            }
            if (size == 0) break;
            // The body is at most kBody after every round, so the subtraction cannot wrap; adding
            // the sizes is not needed. The test comes before any byte of the chunk is appended.
            if (size > L::kBody - body->size()) {
                return Refuse(r, 413, "the body is over " + std::to_string(L::kBody) + " bytes");
            }
            std::string end;
            if (!ReadExact(size, body) || !ReadExact(2, &end)) {
                return Refuse(r, 400, "the body ended before its last chunk");
            }
            // Data that runs past the stated size shows here, before it could be taken for the
            // next size line.
            if (end != "\r\n") return Refuse(r, 400, "a chunk does not end with CRLF");
        }
        // Trailers are read within the head's caps and dropped.
        for (;;) {
            // HeadLine goes on counting in head_bytes_, so headers and trailers share one cap on
            // bytes.
            std::string line;
            if (const Got g = HeadLine(&line, r); g != Got::Request) return g;
            if (line.empty()) return Got::Request;
        }
    }

    // Settles how the body is framed before reading any of it. A repeated or contradictory framing
    // header is refused, since picking one would leave in doubt where the next request begins.
    Got ReadBody(const std::vector<Header>& headers, std::string* body, Refusal* r) {
        const Header* length = nullptr;
        const Header* coding = nullptr;
        for (const Header& h : headers) {
            if (h.key == "content-length") {
                if (length != nullptr) return Refuse(r, 400, "two Content-Length headers");
                length = &h;
            } else if (h.key == "transfer-encoding") {
                if (coding != nullptr) return Refuse(r, 400, "two Transfer-Encoding headers");
                coding = &h;
            } else if (h.key == "content-encoding" && Lower(h.value) != "identity") {
                return Refuse(r, 415, "bodies are read as sent, without a content coding");
            }
        }
        if (coding != nullptr) {
            if (length != nullptr) {
                return Refuse(r, 400, "both Content-Length and Transfer-Encoding");
            }
            if (Lower(coding->value) != "chunked") {
                return Refuse(r, 501, "the only transfer coding read is chunked");
            }
            if (!Continue(headers, r)) return Got::Refused;
            return ReadChunked(body, r);
        }
        // With neither header the request has no body, and the bytes that follow belong to the
        // next request.
        if (length == nullptr) return Got::Request;
        const std::string& v = length->value;
        // Eighteen digits are at most 999999999999999999, which fits in 64 bits, so stoull below
        // cannot throw. A sign, a space or a list such as "5, 5" fails the digit test.
        if (v.empty() || v.size() > 18 ||
            !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return Refuse(r, 400, "Content-Length is not a number of bytes");
        }
        const std::size_t n = std::stoull(v);
        // Comes before Continue, so a client that asks first is refused without being told to send
        // an oversized body.
        if (n > L::kBody) {
            return Refuse(r, 413, "the body is over " + std::to_string(L::kBody) + " bytes");
        }
        if (!Continue(headers, r)) return Got::Refused;
        if (!ReadExact(n, body)) {
            return Refuse(r, 400, "the body ended before its Content-Length");
        }
        return Got::Request;
    }

    // A client that waits for leave to send its body gets it here, as the body is read here.
    bool Continue(const std::vector<Header>& headers, Refusal* r) {
        for (const Header& h : headers) {
            if (h.key != "expect") continue;
            if (Lower(h.value) != "100-continue") {
                Refuse(r, 417, "the only expectation met is 100-continue");
                return false;
            }
            static constexpr char kGo[] = "HTTP/1.1 100 Continue\r\n\r\n";
            // The size of kGo includes its terminator, which must not be sent.
            wire_.Write(kGo, sizeof kGo - 1);
        }
        return true;
    }

    // Reads the head, then the body, and builds *request afresh from the parts that passed, so
    // httplib gets a request already checked and complete. *request is set only on success.
    Got ReadRequest(std::string* request, Refusal* r) {
        std::string line;
        // Empty lines before a request are skipped, as clients may send one after a body.
        for (int blank = 0; line.empty(); ++blank) {
            const Line l = ReadLine(L::kRequestLine, &line);
            // A client that sends a stray line end after its last request and then closes is an
            // ordinary end, not an error. Bytes of an unfinished line still lead to a refusal.
            if (l == Line::Ended && blank > 0 && Unread() == 0) return Got::End;
            if (l != Line::Ok) {
                return LineRefusal(
                    l, r, 414,
                    "the request line is over " + std::to_string(L::kRequestLine) + " bytes");
            }
            // blank counts from 0, so four empty lines are skipped and the fifth is refused.
            if (line.empty() && blank == 4) return Refuse(r, 400, "no request line");
        }
        // The request line counts towards kHeaderBytes along with the headers, besides having its
        // own cap.
        head_bytes_ = line.size() + 2;
        std::vector<Header> headers;
        if (const Got g = ReadHeaders(&headers, r); g != Got::Request) return g;
        // The server answers to one Host; two would leave open which was checked.
        if (std::count_if(headers.begin(), headers.end(),
                          [](const Header& h) { return h.key == "host"; }) > 1) {
            return Refuse(r, 400, "two Host headers");
        }
        std::string body;
        if (const Got g = ReadBody(headers, &body, r); g != Got::Request) return g;
        *request = line + "\r\n";
        // The order and spelling of the headers are kept. If the client's Transfer-Encoding were
        // passed on, httplib would look for chunks in a body that has already been joined.
        for (const Header& h : headers) {
            if (!Dropped(h.key)) *request += h.name + ": " + h.value + "\r\n";
        }
        // The length is that of the body as read, whichever framing the client used.
        if (!body.empty()) *request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        *request += "\r\n" + body;
        return Got::Request;
    }

    Wire& wire_;
    // Bytes received; those before at_ are consumed. One read may bring in the start of a later
    // request, which stays here for the following Next.
    std::string buf_;
    std::size_t at_ = 0;
    Clock::time_point deadline_;
    std::size_t head_bytes_ = 0;
};

}  // namespace

GuardedServer::GuardedServer() {
    // A worker for each connection the server keeps, and some for the refusals beyond them.
    new_task_queue = [] {
        // httplib takes ownership of the pool. A worker stays with its connection until that
        // closes, so the spare ones are what lets a connection over the limit get its 503
        // promptly.
        return new httplib::ThreadPool(
            static_cast<std::size_t>(L::kConnections + L::kSpareWorkers));
    };
    // The default options add SO_REUSEPORT, with which a second server binds the same port and
    // the kernel splits the connections between the two.
    set_socket_options([](socket_t sock) {
        // SO_REUSEADDR lets a restarted view bind its port while old connections are still in
        // TIME_WAIT.
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_keep_alive_timeout(L::kIdleSeconds);
    // Handed to Converse as the number of requests after which a connection is closed.
    set_keep_alive_max_count(1000);
    set_read_timeout(L::kRequestSeconds, 0);
    set_write_timeout(L::kWriteSeconds, 0);
    // The reader's own cap, so httplib does not refuse for its size a body that the reader let
    // through.
    set_payload_max_length(L::kBody);
}

int GuardedServer::BindExclusive(const std::string& host, int port, std::string* error) {
    // Cleared so that a failure which sets no errno is not reported with the reason of some
    // earlier call.
    errno = 0;
    // Port 0 yields the port the system chose, any other port itself; both failures become -1.
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound > 0) return bound;
    // Copied before the strings are built, as an allocation may change errno.
    const int why = errno;
    *error = "cannot listen on " + host + ":" + std::to_string(port);
    if (why == EADDRINUSE) {
        *error += ": the port is in use";
    } else if (why != 0) {
        *error += std::string(": ") + std::strerror(why);
    }
    return -1;
}

namespace {

// Answers the requests of one connection in the order they came, until the client sends no
// more, a request is refused, or the server stops.
template <class Process>
void Converse(Wire& wire, std::size_t max_requests, Process&& process) {
    RequestReader reader(wire);
    for (std::size_t n = 1;; ++n) {
        std::string request;
        Refusal refusal;
        switch (reader.Next(&request, &refusal)) {
            case RequestReader::Got::End:
                return;
            case RequestReader::Got::Refused:
                // No attempt is made to find a next request after a refusal; the caller closes the
                // connection.
                return WriteRefusal(wire, refusal);
            case RequestReader::Got::Request:
                break;
        }
        // A request already read when the stop comes is still answered, as the last one.
        const bool last = n >= max_requests || wire.Stopping();
        RequestStream stream(std::move(request), wire);
        bool closed = false;
        // Ends too when httplib reports through closed that the connection is not to be kept, as
        // after a client's "Connection: close".
        if (!process(stream, last, closed) || closed || last) return;
    }
}

}  // namespace

// Runs on a pool worker for the whole life of one connection, in place of httplib's own reading
// from the socket.
bool GuardedServer::process_and_close_socket(socket_t sock) {
    SocketWire wire(sock, halting_);
    // Lowers the count on every way out. It is destroyed after wire.Close has run, so a connection
    // still draining counts as open.
    struct Count {
        std::atomic<int>& open;
        ~Count() { --open; }
    } counted{open_};
    // The count is raised before the test, in one atomic step, so two connections cannot both take
    // the last place. With kConnections already open this one makes kConnections + 1 and is
    // refused with its request unread.
    if (++open_ > L::kConnections) {
        WriteRefusal(wire, {503, "the view has " + std::to_string(L::kConnections) +
                                     " connections open; try again when one closes"});
    } else {
        Converse(wire, keep_alive_max_count_, [this](httplib::Stream& s, bool last, bool& closed) {
            return process_request(s, last, closed, [](httplib::Request&) {});
        });
    }
    wire.Close();
    return true;
}

void GuardedServer::Halt() {
    // Set before stop, so that workers waiting on idle connections leave within about a slice;
    // otherwise they could hold up the shutdown for the rest of kIdleSeconds.
    halting_ = true;
    stop();
}

std::string GuardedServer::AnswerBytes(const std::string& bytes) {
    MemoryWire wire(bytes);
    // The same conversation as on a socket, but without the count of open connections or the stop
    // flag, so neither affects the result.
    Converse(wire, keep_alive_max_count_, [this](httplib::Stream& s, bool last, bool& closed) {
        return process_request(s, last, closed, [](httplib::Request&) {});
    });
    return std::move(wire.Out());
}

}  // namespace zv::tools
