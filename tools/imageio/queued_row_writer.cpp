// The writer's thread: rows in the order they were queued, until the queue is closed.
#include "imageio/queued_row_writer.h"

#include <system_error>
#include <utility>

namespace zv::tools {

// Hands rows from the caller's thread to a RowWriter on a thread of its own. Append puts them at
// the back of the queue under mutex_, and Run takes them from the front one at a time. Drain and
// the destructor both end the thread through Stop: Drain lets the queue empty first, the
// destructor clears it.
QueuedRowWriter::~QueuedRowWriter() { Stop(true); }

bool QueuedRowWriter::Start(std::string* error) {
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
        *error = std::string("cannot start the file writer's thread: ") + e.what();
        return false;
    }
    return true;
}

bool QueuedRowWriter::Append(const ImageRows& rows, std::shared_ptr<const void> keep,
                             std::string* error) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) {
        *error = error_;
        return false;
    }
    queue_.push_back(Rows{rows, std::move(keep)});
    changed_.notify_one();
    return true;
}

bool QueuedRowWriter::Drain(std::string* error) {
    Stop(false);
    // Read without the mutex, because Stop has joined the thread that sets it.
    if (!failed_) return true;
    *error = error_;
    return false;
}

void QueuedRowWriter::Stop(bool drop) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (drop) queue_.clear();
        closing_ = true;
        changed_.notify_one();
    }
    // Joined outside the lock, since Run needs the mutex to see closing_. After Drain the
    // destructor finds nothing left to join.
    if (thread_.joinable()) thread_.join();
}

void QueuedRowWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) return;  // closing, and nothing left
        Rows next = std::move(queue_.front());
        queue_.pop_front();
        // Unlocked while the writer works, so that Append does not wait for it.
        lock.unlock();
        std::string why;
        // The writer may hold the rows' memory on, while its threads compress them.
        const bool written = writer_->Append(next.rows, std::move(next.keep), &why);
        lock.lock();
        if (!written) {
            failed_ = true;
            error_ = why;
            queue_.clear();
            return;
        }
    }
}

}  // namespace zv::tools
