// The writer's thread of `zelvane render --jobs`: rows reach the file's writer in the order
// they were queued, each band's memory kept until it is written, and the writer's failure
// comes back to the loop that queues (and stops it) or to the final wait.
#include "imageio/queued_row_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zv::tools::ImageRows;
using zv::tools::QueuedRowWriter;

// Records the first byte of every band it is given, bands of one row of an image 200 rows
// high; fails at band `fail_at` (-1: never).
class RecordingWriter final : public zv::tools::RowWriter {
public:
    explicit RecordingWriter(int fail_at) : RowWriter({1, 200, false}), fail_at_(fail_at) {}
    std::vector<unsigned char> seen;

private:
    bool Put(const ImageRows& rows, std::shared_ptr<const void>, std::string* error) override {
        if (static_cast<int>(seen.size()) == fail_at_) {
            *error = "cannot write: No space left on device";
            return false;
        }
        seen.push_back(*rows.top);
        return true;
    }
    bool End(std::string*) override { return true; }

    int fail_at_;
};

// A band of one row of one pixel whose bytes live in memory of their own, as a worker's
// result through a pipe does: freed by the writer's thread once written.
bool Queue(QueuedRowWriter& queued, int first, std::string* error) {
    auto bytes = std::make_shared<std::vector<unsigned char>>(4, static_cast<unsigned char>(first));
    ImageRows rows;
    rows.width = 1;
    rows.height = 1;
    rows.top = bytes->data();
    rows.stride = 4;
    return queued.Append(rows, std::move(bytes), error);
}

TEST(QueuedRowWriter, BandsArriveInOrder) {
    RecordingWriter writer(-1);
    QueuedRowWriter queued(&writer);
    std::string error;
    ASSERT_TRUE(queued.Start(&error)) << error;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(Queue(queued, i, &error)) << error;
    ASSERT_TRUE(queued.Drain(&error)) << error;
    ASSERT_EQ(writer.seen.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(writer.seen[static_cast<std::size_t>(i)], i);
}

TEST(QueuedRowWriter, TheWritersFailureComesBack) {
    RecordingWriter writer(3);
    QueuedRowWriter queued(&writer);
    std::string error;
    ASSERT_TRUE(queued.Start(&error)) << error;
    // Bands keep coming until a later Append tells of the failure, or all are queued; then
    // Drain tells it too.
    bool refused = false;
    for (int i = 0; i < 200 && !refused; ++i) {
        refused = !Queue(queued, i, &error);
        if (refused) {
            EXPECT_EQ(error, "cannot write: No space left on device");
        }
    }
    error.clear();
    EXPECT_FALSE(queued.Drain(&error));
    EXPECT_EQ(error, "cannot write: No space left on device");
    EXPECT_EQ(writer.seen, (std::vector<unsigned char>{0, 1, 2}));
}

TEST(QueuedRowWriter, EndedWithoutDrainingWritesNoMore) {
    RecordingWriter writer(-1);
    {
        QueuedRowWriter queued(&writer);
        std::string error;
        ASSERT_TRUE(queued.Start(&error)) << error;
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(Queue(queued, i, &error)) << error;
    }  // a failed render: the thread is stopped and joined, the rest dropped
    const std::vector<unsigned char> seen = writer.seen;
    ASSERT_LE(seen.size(), 50u);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);
}

}  // namespace
