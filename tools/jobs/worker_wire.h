// The messages between `zelvane` and its worker processes (see worker_pool.h): framing over
// pipe descriptors, and the pool's own part of each message around the job layer's bytes. POSIX
// descriptors only. Both ends are this program, and no file holds these bytes.
//
// A message is a 16-byte header (type, 0, payload length as 64 bits, all little-endian) and the
// payload:
//   Request   the result's place in the shared memory (offset, capacity: 8 bytes each, offset
//             -1 for the pipe), then the job's request bytes
//   Done      the result's bytes (none when they lie in the shared memory), its header, the
//             header's length (4 bytes) and the bytes put in the shared memory (8 bytes); the
//             bytes first, so that they are the payload's own on both sides
//   Failed    the reason, as text
//   Progress  done and total (4 bytes each)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jobs/worker_pool.h"

namespace zv::tools::wire {

// The worker's descriptors, as the pool sets them up before it executes the worker.
inline constexpr int kRequestFd = 3;
inline constexpr int kReplyFd = 4;
inline constexpr int kSharedFd = 5;  // the shared result memory, when there is one

enum class Type : std::uint32_t { Request = 1, Done = 2, Failed = 3, Progress = 4 };

inline constexpr std::size_t kHeaderBytes = 16;
// No message is larger: a 32767 x 32767 image at 16 bits is 8 GiB; a length beyond that is a
// broken stream, not a frame.
inline constexpr std::uint64_t kMaxPayload = std::uint64_t{9} << 30;

struct Message {
    Type type = Type::Request;
    std::vector<unsigned char> payload;
};

// Writes the whole message, retrying after signals; false with the reason, errno as the write
// left it (EPIPE: nobody reads the other end any more).
bool Send(int fd, Type type, const std::vector<unsigned char>& payload, std::string* error);
// Reads one whole message. False at a clean end of the stream (nothing read, *error empty) and
// on a short or malformed message (with the reason).
bool Receive(int fd, Message* message, std::string* error);

// Collects messages from a non-blocking descriptor, reading each payload straight into its own
// buffer (a frame is copied once on its way in).
class Inbox {
public:
    enum class Status { More, Whole, Ended, Broken };
    // Reads what the descriptor has until a message is whole (Whole, *message set; call again
    // for the next), nothing more is there (More), the stream ended (Ended) or broke (Broken,
    // with the reason).
    Status Read(int fd, Message* message, std::string* error);

private:
    unsigned char header_[kHeaderBytes] = {};
    std::size_t header_got_ = 0;
    bool sized_ = false;
    Message current_;
    std::size_t got_ = 0;
};

std::vector<unsigned char> EncodeRequest(const SharedPlace& place,
                                         const std::vector<unsigned char>& job);
// False for a payload too short to hold the place.
bool DecodeRequest(const std::vector<unsigned char>& payload, SharedPlace* place,
                   std::vector<unsigned char>* job);

// A job's result: its bytes as they are, without a copy into a message; shared_size bytes of it
// in the shared memory instead.
bool SendDone(int fd, const std::vector<unsigned char>& bytes,
              const std::vector<unsigned char>& header, std::uint64_t shared_size,
              std::string* error);
// Takes the result apart, its bytes without a copy; shared stays null (the pool knows where the
// memory lies). False for a payload whose own lengths do not fit it.
bool DecodeDone(std::vector<unsigned char>&& payload, PoolResult* result);

std::vector<unsigned char> EncodeProgress(std::int32_t done, std::int32_t total);
bool DecodeProgress(const std::vector<unsigned char>& payload, std::int32_t* done,
                    std::int32_t* total);

}  // namespace zv::tools::wire
