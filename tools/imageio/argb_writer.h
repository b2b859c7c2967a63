// The raw .argb format: rows top to bottom, pixels left to right, channels alpha, red, green,
// blue; one byte each for 8-bit images, two bytes little-endian for 16-bit; no header.
#pragma once

#include <memory>
#include <string>

#include "imageio/image_buffer.h"
#include "imageio/output_file.h"
#include "imageio/row_writer.h"

namespace zv::tools {

// The .argb file of an image of that shape into an open OutputFile, its rows given in parts.
std::unique_ptr<RowWriter> StartArgb(OutputFile* file, const ImageShape& shape);
// Writes the rows where they lie into an open OutputFile, and leaves the commit to the caller.
// False with a one-line reason.
bool WriteArgbTo(OutputFile* file, const ImageRows& rows, std::string* error);
// The whole file at path, or nothing.
inline bool WriteArgb(const std::string& path, const ImageRows& rows, std::string* error) {
    OutputFile file;
    return file.Open(path, error) && WriteArgbTo(&file, rows, error) && file.Commit(error);
}
inline bool WriteArgb(const std::string& path, const ArgbImage& image, std::string* error) {
    return WriteArgb(path, RowsOf(image), error);
}

}  // namespace zv::tools
