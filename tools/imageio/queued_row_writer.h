// A RowWriter fed from another thread: Append queues the rows and returns at once, and a
// thread of its own hands them to the writer in order. For the loop that hands bands of a
// frame to worker processes: it must answer a worker the moment it is free, not once the rows
// above have been compressed.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "imageio/row_writer.h"

namespace zv::tools {

class QueuedRowWriter {
public:
    explicit QueuedRowWriter(RowWriter* writer) : writer_(writer) {}
    QueuedRowWriter(const QueuedRowWriter&) = delete;
    QueuedRowWriter& operator=(const QueuedRowWriter&) = delete;
    // Drops what is still queued and waits for the thread.
    ~QueuedRowWriter();

    // Starts the thread. False with a one-line reason.
    bool Start(std::string* error);
    // Queues the image's next rows, whose memory `keep` keeps until they are written. False
    // with the writer's reason once it has failed.
    bool Append(const ImageRows& rows, std::shared_ptr<const void> keep, std::string* error);
    // Waits until every queued row is written and ends the thread. False with the writer's
    // reason.
    bool Drain(std::string* error);

private:
    struct Rows {
        ImageRows rows;
        std::shared_ptr<const void> keep;
    };
    void Run();
    void Stop(bool drop);

    RowWriter* writer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Rows> queue_;
    bool closing_ = false;
    bool failed_ = false;
    std::string error_;  // the writer's reason, once failed_
    std::thread thread_;
};

}  // namespace zv::tools
