// Image files written a band of rows at a time, top to bottom, into an open OutputFile: for a
// frame whose rows arrive in parts (the bands of `zelvane render --jobs`), so that the file is
// written while the rest of the frame is still being rendered. The commit is left to the
// caller; a writer given up half way leaves the OutputFile to remove its temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "imageio/image_buffer.h"
#include "imageio/output_file.h"

namespace zv::tools {

// What every format shares lives here: the count of rows so far, the rows refused that are not
// the image's next ones, and the writer given up after a failure. A format writes the rows it
// is given (Put) and the end of its file (End).
class RowWriter {
public:
    explicit RowWriter(const ImageShape& shape) : shape_(shape) {}
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    virtual ~RowWriter() = default;

    // The image's next rows.height rows; their width and depth are the image's. False with a
    // one-line reason, after which the file is unfinished and every later call fails. The rows
    // are read before the call returns.
    bool Append(const ImageRows& rows, std::string* error) { return Append(rows, nullptr, error); }
    // The same, with `keep` holding the rows' memory for as long as the writer holds `keep`: a
    // format that compresses on other threads reads the rows where they lie, later, instead of
    // copying them. Null: as above.
    bool Append(const ImageRows& rows, std::shared_ptr<const void> keep, std::string* error) {
        if (state_ != State::Open) return Refuse(error);
        if (rows.width != shape_.width || rows.deep != shape_.deep || rows.height < 0 ||
            rows.height > shape_.height - appended_) {
            return Stop("rows that are not the image's next rows", error);
        }
        appended_ += rows.height;
        return Put(rows, std::move(keep), error) || Stop(std::string(), error);
    }
    // The end of the file, once every row is in. False with a one-line reason.
    bool Finish(std::string* error) {
        if (state_ != State::Open) return Refuse(error);
        if (appended_ != shape_.height) return Stop("the image ended before its last row", error);
        if (!End(error)) return Stop(std::string(), error);
        state_ = State::Finished;
        return true;
    }

protected:
    const ImageShape& Shape() const { return shape_; }
    // The next rows, which fit the image, and what keeps their memory (or null: only until Put
    // returns); false with a reason in *error.
    virtual bool Put(const ImageRows& rows, std::shared_ptr<const void> keep,
                     std::string* error) = 0;
    // After the last row; false with a reason in *error.
    virtual bool End(std::string* error) = 0;
    // Called once, when the writer is given up: a format lets go of what it holds.
    virtual void GiveUp() {}

private:
    enum class State : std::uint8_t { Open, Finished, GivenUp };

    // Gives the writer up, with `why` as the reason unless the format has given its own.
    bool Stop(const std::string& why, std::string* error) {
        if (!why.empty()) *error = why;
        state_ = State::GivenUp;
        GiveUp();
        return false;
    }
    bool Refuse(std::string* error) const {
        *error = state_ == State::Finished ? "the file is finished already"
                                           : "the file was given up after an earlier failure";
        return false;
    }

    ImageShape shape_;
    std::int32_t appended_ = 0;
    State state_ = State::Open;
};

}  // namespace zv::tools
