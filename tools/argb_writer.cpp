// Raw .argb files, written row by row from the image itself.
#include "argb_writer.h"

#include <vector>

namespace zv::tools {
namespace {

// Rows may come in several Append calls. The first failure sets failed_ for good, because the file
// may by then hold part of the image; every later call is refused.
class ArgbRows final : public RowWriter {
public:
    ArgbRows(OutputFile* file, const ImageShape& shape) : file_(file), shape_(shape) {
        // Four channels of one or two bytes each: a deep image 1280 wide has rows of 10240 bytes.
        // The casts make both products std::size_t, not 32-bit.
        const std::size_t row = static_cast<std::size_t>(shape.width) * (shape.deep ? 8 : 4);
        file_->Reserve(row * static_cast<std::size_t>(shape.height));
    }

    bool Append(const ImageRows& rows, std::string* error) override {
        if (failed_) return Refuse(error);
        // CheckRows gets the running count by pointer; nothing else here changes appended_, which
        // Finish compares with the height.
        if (const std::string why = CheckRows(shape_, rows, &appended_); !why.empty()) {
            failed_ = true;
            *error = why;
            return false;
        }
        failed_ = !Write(rows, error);
        return !failed_;
    }

    bool Finish(std::string* error) override {
        if (failed_) return Refuse(error);
        if (appended_ == shape_.height) return true;
        failed_ = true;
        *error = "the image ended before its last row";
        return false;
    }

private:
    bool Refuse(std::string* error) const {
        *error = "the file was given up after an earlier failure";
        return false;
    }

    bool Write(const ImageRows& rows, std::string* error) {
        const std::size_t bytes = rows.RowBytes();
        // Rows whose 16-bit channels lie in the other byte order go through one row of swapping.
        const bool swap = rows.deep && !rows.little_endian;
        if (swap) swapped_.resize(bytes);
        // Rows that lie one after the other, top first, are the file as it is: one write.
        if (!swap && rows.stride == static_cast<std::ptrdiff_t>(bytes)) {
            return file_->Write(rows.top, bytes * static_cast<std::size_t>(rows.height), error);
        }
        // Padded rows, rows stored bottom up (a negative stride) and swapped rows go out one at a
        // time.
        for (std::int32_t y = 0; y < rows.height; ++y) {
            const unsigned char* row = rows.Row(y);
            if (swap) {
                // A deep pixel is 8 bytes, so bytes is even and i + 1 stays inside the row; 12 34
                // becomes 34 12.
                for (std::size_t i = 0; i < bytes; i += 2) {
                    swapped_[i] = row[i + 1];
                    swapped_[i + 1] = row[i];
                }
                row = swapped_.data();
            }
            if (!file_->Write(row, bytes, error)) return false;
        }
        return true;
    }

    // Not owned: it must outlive the writer.
    OutputFile* file_;
    ImageShape shape_;
    std::int32_t appended_ = 0;
    bool failed_ = false;
    std::vector<unsigned char> swapped_;
};

}  // namespace

std::unique_ptr<RowWriter> StartArgb(OutputFile* file, const ImageShape& shape) {
    return std::make_unique<ArgbRows>(file, shape);
}

// Finish runs only if Append succeeded, so *error keeps the first reason. Committing the file is
// left to the caller.
bool WriteArgbTo(OutputFile* file, const ImageRows& rows, std::string* error) {
    const auto writer = StartArgb(file, ImageShape{rows.width, rows.height, rows.deep});
    return writer->Append(rows, error) && writer->Finish(error);
}

}  // namespace zv::tools
