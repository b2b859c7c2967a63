// Framing of the worker messages and the pool's part of each.
#include "jobs/worker_wire.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "jobs/byte_fields.h"

namespace zv::tools::wire {
namespace {

// Turns messages into bytes on a pipe and back. Send and SendDone build the 16-byte header with
// Put and push everything through WriteAll; Receive and Inbox have ParseHeader check the header
// before they size a payload by its length. Receive stays in one call until its message is whole,
// while Inbox keeps a half-read one in its members between calls. The Encode and Decode functions
// only lay out or take apart a payload in memory, so a change to one side of a layout needs the
// same change on the other.
bool WriteAll(int fd, const unsigned char* data, std::size_t size, std::string* error) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = errno;  // kept for the caller, who tells EPIPE apart
            *error = std::string("cannot write to the pipe: ") + std::strerror(e);
            // Building the text above may itself change errno, so the write's own value is put
            // back last.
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
        // The end of the stream leaves *error untouched, which is how Receive tells it from a
        // failed read; *got then says whether it fell between messages or inside one.
        if (n == 0) return false;
        *got += static_cast<std::size_t>(n);
    }
    return true;
}

bool ParseHeader(const unsigned char* h, Type* type, std::uint64_t* length, std::string* error) {
    std::uint64_t t = 0, zero = 0, n = 0;
    // Lowest byte first, so 2 0 0 0 gives 2. Each byte is widened before the shift, since the
    // length's last one moves up by 56 bits, too far for an int.
    for (int i = 0; i < 4; ++i) t |= std::uint64_t{h[i]} << (8 * i);
    for (int i = 0; i < 4; ++i) zero |= std::uint64_t{h[4 + i]} << (8 * i);
    for (int i = 0; i < 8; ++i) n |= std::uint64_t{h[8 + i]} << (8 * i);
    // The range 1 to 4 mirrors the values of Type, so a new message type must widen it too.
    // Checking here keeps a garbage length from reaching the callers' resize.
    if (t < 1 || t > 4 || zero != 0 || n > kMaxPayload) {
        *error = "a malformed message";
        return false;
    }
    *type = static_cast<Type>(t);
    *length = n;
    return true;
}

constexpr std::size_t kPlaceBytes = 16;   // a request's place in the shared memory
constexpr std::size_t kDoneTrailer = 12;  // a result's header length and its shared bytes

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
        // Tested before the read because a read of 0 bytes returns 0, which would pass for the end
        // of the stream. A message with an empty payload is also completed here.
        if (sized_ && want == 0) {
            *message = std::move(current_);
            current_ = Message{};
            sized_ = false;
            header_got_ = 0;
            return Status::Whole;
        }
        const ssize_t n = read(fd, into, want);
        if (n < 0 && errno == EINTR) continue;
        // What came so far stays in the members: after 10 header bytes the next call asks for the
        // remaining 6.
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
        // Only the header's missing bytes are ever asked for, so none of the payload can land in
        // header_.
        if (header_got_ < kHeaderBytes) continue;
        std::uint64_t length = 0;
        if (!ParseHeader(header_, &current_.type, &length, error)) return Status::Broken;
        current_.payload.resize(length);
        got_ = 0;
        sized_ = true;
    }
}

std::vector<unsigned char> EncodeRequest(const SharedPlace& place,
                                         const std::vector<unsigned char>& job) {
    std::vector<unsigned char> out;
    out.reserve(kPlaceBytes + job.size());
    // An offset of -1 goes out as eight 0xFF bytes and reads back as -1.
    Put(&out, static_cast<std::uint64_t>(place.offset), 8);
    Put(&out, static_cast<std::uint64_t>(place.capacity), 8);
    out.insert(out.end(), job.begin(), job.end());
    return out;
}

bool DecodeRequest(const std::vector<unsigned char>& payload, SharedPlace* place,
                   std::vector<unsigned char>* job) {
    Reader in(payload);
    place->offset = in.Int64();
    place->capacity = in.Int64();
    if (!in.Ok()) return false;
    // The two reads above have shown that 16 bytes are there, so the start lies within the
    // payload; at exactly 16 the job is empty.
    job->assign(payload.begin() + static_cast<std::ptrdiff_t>(kPlaceBytes), payload.end());
    return true;
}

bool SendDone(int fd, const std::vector<unsigned char>& bytes,
              const std::vector<unsigned char>& header, std::uint64_t shared_size,
              std::string* error) {
    // The trailer goes last, so the receiver finds it from the payload's end without knowing the
    // length of the bytes. With 100 bytes and a header of 20, the trailer is 20 + 4 + 8 = 32 and
    // the announced length 132.
    std::vector<unsigned char> head, trailer = header;
    Put(&trailer, header.size(), 4);
    Put(&trailer, shared_size, 8);
    Put(&head, static_cast<std::uint32_t>(Type::Done), 4);
    Put(&head, 0, 4);
    Put(&head, bytes.size() + trailer.size(), 8);
    return WriteAll(fd, head.data(), head.size(), error) &&
           WriteAll(fd, bytes.data(), bytes.size(), error) &&
           WriteAll(fd, trailer.data(), trailer.size(), error);
}

bool DecodeDone(std::vector<unsigned char>&& payload, PoolResult* result) {
    if (payload.size() < kDoneTrailer) return false;
    Reader in(payload.data() + payload.size() - kDoneTrailer, kDoneTrailer);
    const std::uint64_t header = in.Get(4);
    const std::uint64_t shared = in.Get(8);
    // Must come before the iterator arithmetic, which would otherwise step in front of the
    // payload.
    if (header > payload.size() - kDoneTrailer) return false;
    const auto header_end = payload.end() - static_cast<std::ptrdiff_t>(kDoneTrailer);
    result->header.assign(header_end - static_cast<std::ptrdiff_t>(header), header_end);
    result->shared = nullptr;
    result->shared_size = static_cast<std::size_t>(shared);
    // Cuts header and trailer off in place once the header is copied out: 132 - 12 - 20 leaves the
    // 100 result bytes, then moved rather than copied.
    payload.resize(payload.size() - kDoneTrailer - header);
    result->bytes = std::move(payload);
    return true;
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
