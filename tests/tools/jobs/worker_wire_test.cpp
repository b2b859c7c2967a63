// The worker messages over a real pipe: whole messages both ways, the pool's part of requests
// and results around the job's bytes, and every stream or payload that is not a message refused
// with its reason.
#include "jobs/worker_wire.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "jobs/byte_fields.h"

namespace zv::tools::wire {
namespace {

// Sends bytes through an in-process pipe and checks what the two readers, Receive and Inbox, make
// of them. Well-formed messages mostly come from Send or SendDone, damaged ones are laid out by
// hand and written raw. The payload codecs are checked on their own or on what Receive returned.
// Pipe owns both descriptors; closing the write end early is how a test gives its reader an end of
// stream.
class Pipe {
public:
    Pipe() { EXPECT_EQ(pipe(fds_), 0); }
    ~Pipe() {
        CloseWrite();
        close(fds_[0]);
    }
    int Read() const { return fds_[0]; }
    int Write() const { return fds_[1]; }
    void CloseWrite() {
        if (fds_[1] >= 0) close(fds_[1]);
        // Marks the end as closed, so the destructor's second call does nothing instead of closing
        // a number that may by then belong to another descriptor.
        fds_[1] = -1;
    }
    // Writes on the calling thread with nobody reading yet, so the bytes must fit in the pipe's
    // buffer or the write blocks.
    void Put(const std::vector<unsigned char>& bytes) {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

private:
    int fds_[2] = {-1, -1};
};

// Sixteen bytes: type, a word that must be zero, payload length. Plain numbers let a test write
// types the enum lacks.
std::vector<unsigned char> Header(std::uint64_t type, std::uint64_t zero, std::uint64_t length) {
    std::vector<unsigned char> h;
    wire::Put(&h, type, 4);
    wire::Put(&h, zero, 4);
    wire::Put(&h, length, 8);
    return h;
}

TEST(WorkerWire, MessagesArriveWholeWhateverTheirSize) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        Pipe p;
        std::vector<unsigned char> payload(size);
        for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<unsigned char>(i * 7);
        std::string send_error;
        // 3 MiB is more than a pipe normally buffers, so Send blocks until somebody reads; on the
        // same thread as Receive it would never return.
        std::thread writer([&] {
            EXPECT_TRUE(Send(p.Write(), Type::Progress, payload, &send_error)) << send_error;
            EXPECT_TRUE(Send(p.Write(), Type::Failed, {'n', 'o'}, &send_error)) << send_error;
            p.CloseWrite();
        });
        Message m;
        std::string error;
        ASSERT_TRUE(Receive(p.Read(), &m, &error)) << error;
        EXPECT_EQ(m.type, Type::Progress);
        EXPECT_TRUE(m.payload == payload);
        ASSERT_TRUE(Receive(p.Read(), &m, &error)) << error;
        EXPECT_EQ(m.type, Type::Failed);
        EXPECT_EQ(std::string(m.payload.begin(), m.payload.end()), "no");
        // False with an empty error means the stream ended between messages; an end inside one
        // gives "a message cut short" instead.
        EXPECT_FALSE(Receive(p.Read(), &m, &error));
        EXPECT_EQ(error, "") << "a clean end";
        writer.join();
    }
}

// The same stream read by the pool's non-blocking inbox, a byte at a time where the writer
// pauses.
TEST(WorkerWire, TheInboxPutsMessagesTogetherFromAnyPieces) {
    Pipe p;
    // Without O_NONBLOCK the Read after each byte would wait on an empty pipe instead of returning
    // More.
    ASSERT_EQ(fcntl(p.Read(), F_SETFL, fcntl(p.Read(), F_GETFL) | O_NONBLOCK), 0);
    std::vector<unsigned char> stream = Header(2, 0, 3);
    stream.insert(stream.end(), {'a', 'b', 'c'});
    const std::vector<unsigned char> second = Header(4, 0, 0);
    stream.insert(stream.end(), second.begin(), second.end());
    Inbox inbox;
    Message m;
    std::string error;
    std::vector<Type> whole;
    for (const unsigned char byte : stream) {
        p.Put({byte});
        Inbox::Status status;
        // The inbox keeps the pieces between calls. Of the 35 bytes, the 19th (16 of header, 3 of
        // payload) completes the first message and the 35th the second, whose payload is empty.
        while ((status = inbox.Read(p.Read(), &m, &error)) == Inbox::Status::Whole) {
            whole.push_back(m.type);
            if (m.type == Type::Done) {
                EXPECT_EQ(std::string(m.payload.begin(), m.payload.end()), "abc");
            }
        }
        ASSERT_EQ(status, Inbox::Status::More) << error;
    }
    EXPECT_EQ(whole, (std::vector<Type>{Type::Done, Type::Progress}));
    p.CloseWrite();
    EXPECT_EQ(inbox.Read(p.Read(), &m, &error), Inbox::Status::Ended);
}

TEST(WorkerWire, StreamsThatAreNoMessagesAreRefused) {
    struct Case {
        const char* name;
        std::vector<unsigned char> stream;
        const char* error;
    } cases[] = {
        {"type 0", Header(0, 0, 0), "a malformed message"},
        {"type 5", Header(5, 0, 0), "a malformed message"},
        {"a second word not 0", Header(1, 1, 0), "a malformed message"},
        {"longer than any frame", Header(2, 0, kMaxPayload + 1), "a malformed message"},
        {"a header cut short", {1, 0, 0, 0, 0}, "a message cut short"},
        {"a payload cut short", Header(1, 0, 4), "a message cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Pipe p;
            p.Put(c.stream);
            p.CloseWrite();
            Message m;
            std::string error;
            EXPECT_FALSE(Receive(p.Read(), &m, &error));
            EXPECT_EQ(error, c.error);
        }
        // The write end stays open and the pipe blocks here, so the inbox has to refuse on the
        // header alone; the cut-short streams would leave it waiting for more bytes.
        if (std::string(c.error) == "a malformed message") {  // the inbox refuses it too
            Pipe p;
            p.Put(c.stream);
            Inbox inbox;
            Message m;
            std::string error;
            EXPECT_EQ(inbox.Read(p.Read(), &m, &error), Inbox::Status::Broken);
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(WorkerWire, RequestsCarryTheirPlaceAndTheJobsBytes) {
    const std::vector<unsigned char> job = {9, 8, 7};
    for (const SharedPlace place : {SharedPlace{}, SharedPlace{4096, 100}}) {
        SharedPlace got;
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(DecodeRequest(EncodeRequest(place, job), &got, &bytes));
        EXPECT_EQ(got.offset, place.offset);
        EXPECT_EQ(got.capacity, place.capacity);
        EXPECT_EQ(bytes, job);
    }
    SharedPlace got;
    std::vector<unsigned char> bytes;
    // The place takes 16 bytes: 15 cannot hold it, and exactly 16 is a valid request whose job has
    // no bytes.
    EXPECT_FALSE(DecodeRequest(std::vector<unsigned char>(15), &got, &bytes));
    EXPECT_TRUE(DecodeRequest(std::vector<unsigned char>(16), &got, &bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(WorkerWire, ResultsCarryTheirBytesHeaderAndSharedSize) {
    struct Case {
        std::vector<unsigned char> bytes, header;
        std::uint64_t shared;
    } cases[] = {{{1, 2, 3}, {4, 5}, 0}, {{}, {4, 5, 6, 7}, 12345}, {{1}, {}, 0}, {{}, {}, 0}};
    for (const Case& c : cases) {
        Pipe p;
        std::string error;
        ASSERT_TRUE(SendDone(p.Write(), c.bytes, c.header, c.shared, &error)) << error;
        Message m;
        ASSERT_TRUE(Receive(p.Read(), &m, &error)) << error;
        EXPECT_EQ(m.type, Type::Done);
        PoolResult r;
        ASSERT_TRUE(DecodeDone(std::move(m.payload), &r));
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.header, c.header);
        EXPECT_EQ(r.shared_size, c.shared);
        // The message carries only the size of the shared bytes, so the pointer stays null even
        // where that size is 12345.
        EXPECT_EQ(r.shared, nullptr);
    }
    // Trailers too short, or naming a header longer than the payload before them.
    std::vector<unsigned char> lying = {1, 2};
    // A 12-byte trailer, header length in 4 bytes then shared size in 8, claims a 3-byte header
    // when only 2 bytes precede it. The 11 zero bytes in the loop are one short of a trailer.
    wire::Put(&lying, 3, 4);
    wire::Put(&lying, 0, 8);
    for (const std::vector<unsigned char>& payload : {std::vector<unsigned char>(11), lying}) {
        PoolResult r;
        EXPECT_FALSE(DecodeDone(std::vector<unsigned char>(payload), &r));
    }
}

TEST(WorkerWire, ProgressIsTwoCounts) {
    std::int32_t done = 0, total = 0;
    ASSERT_TRUE(DecodeProgress(EncodeProgress(7, 37), &done, &total));
    EXPECT_EQ(done, 7);
    EXPECT_EQ(total, 37);
    // Two 4-byte counts make 8 bytes; one fewer or one more is refused.
    EXPECT_FALSE(DecodeProgress(std::vector<unsigned char>(7), &done, &total));
    EXPECT_FALSE(DecodeProgress(std::vector<unsigned char>(9), &done, &total));
}

}  // namespace
}  // namespace zv::tools::wire
