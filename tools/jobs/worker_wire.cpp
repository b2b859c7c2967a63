// Framing and encoding of the worker messages.
#include "jobs/worker_wire.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv::tools::wire {
namespace {

void Put(std::vector<unsigned char>* out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void PutText(std::vector<unsigned char>* out, const std::string& text) {
    Put(out, text.size(), 4);
    out->insert(out->end(), text.begin(), text.end());
}

// Reads little-endian fields off a payload; every read past the end fails the reader.
class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    std::uint64_t Get(int bytes) {
        if (!ok_ || at_ + static_cast<std::size_t>(bytes) > bytes_.size()) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t{bytes_[at_++]} << (8 * i);
        return v;
    }
    std::int32_t Int32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Get(4))); }
    std::string Text() {
        const std::uint64_t n = Get(4);
        if (!ok_ || n > bytes_.size() - at_) {
            ok_ = false;
            return {};
        }
        std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return text;
    }
    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && at_ == bytes_.size(); }
    std::size_t At() const { return at_; }

private:
    const std::vector<unsigned char>& bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

bool WriteAll(int fd, const unsigned char* data, std::size_t size, std::string* error) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = errno;  // kept for the caller, who tells EPIPE apart
            *error = std::string("cannot write to the pipe: ") + std::strerror(e);
            errno = e;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads exactly size bytes; *got tells how many came before the end of the stream.
bool ReadAll(int fd, unsigned char* data, std::size_t size, std::size_t* got, std::string* error) {
    *got = 0;
    while (*got < size) {
        const ssize_t n = read(fd, data + *got, size - *got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = std::string("cannot read from the pipe: ") + std::strerror(errno);
            return false;
        }
        if (n == 0) return false;
        *got += static_cast<std::size_t>(n);
    }
    return true;
}

bool ParseHeader(const unsigned char* h, Type* type, std::uint64_t* length, std::string* error) {
    std::uint64_t t = 0, zero = 0, n = 0;
    for (int i = 0; i < 4; ++i) t |= std::uint64_t{h[i]} << (8 * i);
    for (int i = 0; i < 4; ++i) zero |= std::uint64_t{h[4 + i]} << (8 * i);
    for (int i = 0; i < 8; ++i) n |= std::uint64_t{h[8 + i]} << (8 * i);
    if (t < 1 || t > 4 || zero != 0 || n > kMaxPayload) {
        *error = "a malformed message";
        return false;
    }
    *type = static_cast<Type>(t);
    *length = n;
    return true;
}

}  // namespace

bool Send(int fd, Type type, const std::vector<unsigned char>& payload, std::string* error) {
    std::vector<unsigned char> header;
    Put(&header, static_cast<std::uint32_t>(type), 4);
    Put(&header, 0, 4);
    Put(&header, payload.size(), 8);
    return WriteAll(fd, header.data(), header.size(), error) &&
           WriteAll(fd, payload.data(), payload.size(), error);
}

bool Receive(int fd, Message* message, std::string* error) {
    error->clear();
    unsigned char header[kHeaderBytes];
    std::size_t got = 0;
    if (!ReadAll(fd, header, sizeof header, &got, error)) {
        if (got != 0 && error->empty()) *error = "a message cut short";
        return false;
    }
    std::uint64_t length = 0;
    if (!ParseHeader(header, &message->type, &length, error)) return false;
    message->payload.resize(length);
    if (!ReadAll(fd, message->payload.data(), length, &got, error)) {
        if (error->empty()) *error = "a message cut short";
        return false;
    }
    return true;
}

Inbox::Status Inbox::Read(int fd, Message* message, std::string* error) {
    for (;;) {
        unsigned char* into = sized_ ? current_.payload.data() + got_ : header_ + header_got_;
        const std::size_t want =
            sized_ ? current_.payload.size() - got_ : kHeaderBytes - header_got_;
        if (sized_ && want == 0) {
            *message = std::move(current_);
            current_ = Message{};
            sized_ = false;
            header_got_ = 0;
            return Status::Whole;
        }
        const ssize_t n = read(fd, into, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Status::More;
        if (n < 0) {
            *error = std::string("cannot read from the pipe: ") + std::strerror(errno);
            return Status::Broken;
        }
        if (n == 0) return Status::Ended;
        if (sized_) {
            got_ += static_cast<std::size_t>(n);
            continue;
        }
        header_got_ += static_cast<std::size_t>(n);
        if (header_got_ < kHeaderBytes) continue;
        std::uint64_t length = 0;
        if (!ParseHeader(header_, &current_.type, &length, error)) return Status::Broken;
        current_.payload.resize(length);
        got_ = 0;
        sized_ = true;
    }
}

std::vector<unsigned char> EncodeRequest(const WorkRequest& r) {
    std::vector<unsigned char> out;
    Put(&out, static_cast<std::uint8_t>(r.form), 1);
    for (const std::int32_t v : {r.render_top, r.render_bottom, r.result_top, r.result_bottom}) {
        Put(&out, static_cast<std::uint32_t>(v), 4);
    }
    Put(&out, static_cast<std::uint64_t>(r.shared_offset), 8);
    Put(&out, static_cast<std::uint64_t>(r.shared_capacity), 8);
    PutText(&out, r.path);
    Put(&out, r.settings.size(), 4);
    for (const ParamSetting& s : r.settings) {
        PutText(&out, s.name);
        PutText(&out, s.value);
    }
    return out;
}

bool DecodeRequest(const std::vector<unsigned char>& payload, WorkRequest* r) {
    Reader in(payload);
    const std::uint64_t form = in.Get(1);
    if (form > static_cast<std::uint8_t>(ResultForm::ArgbRows)) return false;
    r->form = static_cast<ResultForm>(form);
    r->render_top = in.Int32();
    r->render_bottom = in.Int32();
    r->result_top = in.Int32();
    r->result_bottom = in.Int32();
    r->shared_offset = static_cast<std::int64_t>(in.Get(8));
    r->shared_capacity = static_cast<std::int64_t>(in.Get(8));
    r->path = in.Text();
    const std::uint64_t n = in.Get(4);
    r->settings.clear();
    for (std::uint64_t i = 0; in.Ok() && i < n; ++i) {
        ParamSetting s;
        s.name = in.Text();
        s.value = in.Text();
        r->settings.push_back(std::move(s));
    }
    return in.AtEnd();
}

constexpr std::size_t kDoneTrailer = 24;

// The image's bytes first and the numbers after them, so that the bytes are the payload's own
// on both sides.
bool SendDone(int fd, const std::vector<unsigned char>& bytes, const WorkResult& numbers,
              std::string* error) {
    std::vector<unsigned char> header, trailer;
    Put(&header, static_cast<std::uint32_t>(Type::Done), 4);
    Put(&header, 0, 4);
    Put(&header, bytes.size() + kDoneTrailer, 8);
    Put(&trailer, static_cast<std::uint64_t>(numbers.passes), 8);
    Put(&trailer, static_cast<std::uint32_t>(numbers.width), 4);
    Put(&trailer, static_cast<std::uint32_t>(numbers.height), 4);
    Put(&trailer, numbers.shared_size, 8);
    return WriteAll(fd, header.data(), header.size(), error) &&
           WriteAll(fd, bytes.data(), bytes.size(), error) &&
           WriteAll(fd, trailer.data(), trailer.size(), error);
}

bool DecodeDone(std::vector<unsigned char>&& payload, WorkResult* result) {
    if (payload.size() < kDoneTrailer) return false;
    const std::vector<unsigned char> trailer(payload.end() - kDoneTrailer, payload.end());
    Reader in(trailer);
    result->passes = static_cast<std::int64_t>(in.Get(8));
    result->width = in.Int32();
    result->height = in.Int32();
    result->shared_size = static_cast<std::size_t>(in.Get(8));
    result->shared = nullptr;
    payload.resize(payload.size() - kDoneTrailer);
    result->bytes = std::move(payload);
    return in.AtEnd();
}

std::vector<unsigned char> EncodeProgress(std::int32_t done, std::int32_t total) {
    std::vector<unsigned char> out;
    Put(&out, static_cast<std::uint32_t>(done), 4);
    Put(&out, static_cast<std::uint32_t>(total), 4);
    return out;
}

bool DecodeProgress(const std::vector<unsigned char>& payload, std::int32_t* done,
                    std::int32_t* total) {
    Reader in(payload);
    *done = in.Int32();
    *total = in.Int32();
    return in.AtEnd();
}

}  // namespace zv::tools::wire
