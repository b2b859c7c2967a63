// Image files written a band of rows at a time, top to bottom, into an open OutputFile: for a
// frame whose rows arrive in parts (the bands of `zelvane render --jobs`), so that the file is
// written while the rest of the frame is still being rendered. The commit is left to the
// caller; a writer given up half way leaves the OutputFile to remove its temporary file.
#pragma once

#include <cstdint>
#include <string>

#include "image_buffer.h"

namespace zv::tools {

class RowWriter {
public:
    RowWriter() = default;
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    virtual ~RowWriter() = default;

    // The image's next rows.height rows; their width and depth are the image's. False with a
    // one-line reason, after which the file is unfinished and every later call fails.
    virtual bool Append(const ImageRows& rows, std::string* error) = 0;
    // The end of the file, once every row is in. False with a one-line reason.
    virtual bool Finish(std::string* error) = 0;
};

// The size and depth of the image a RowWriter writes.
struct ImageShape {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool deep = false;
};

// What a writer says of rows that do not fit its image; empty when they do. *appended counts
// the rows so far and is moved on when they fit.
inline std::string CheckRows(const ImageShape& shape, const ImageRows& rows,
                             std::int32_t* appended) {
    if (rows.width != shape.width || rows.deep != shape.deep || rows.height < 0 ||
        rows.height > shape.height - *appended) {
        return "rows that are not the image's next rows";
    }
    *appended += rows.height;
    return std::string();
}

}  // namespace zv::tools
