// RGBA PNG files: 8 bits per channel for 8-bit images; 16 bits for 16-bit images, each channel
// v becoming (v * 65535 + 16384) / 32768 in whole numbers. Every build writes them through the
// zlib encoder (png_zlib_encoder.h), compressed on the writer's threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imageio/image_buffer.h"
#include "imageio/output_file.h"
#include "imageio/rgba_samples.h"
#include "imageio/row_writer.h"

namespace zv::tools {

// Row y as PNG's RGBA samples, big-endian for 16 bits as PNG stores them, into `samples`,
// which holds a row.
inline void PngSamples(const ImageRows& rows, std::int32_t y, unsigned char* samples) {
    if (rows.deep) {
        RgbaRow16(rows, rows.Row(y), samples, SampleOrder::BigEndian);
    } else {
        RgbaRow8(rows.Row(y), static_cast<std::size_t>(rows.width), samples);
    }
}

// The PNG file of an image of that shape into an open OutputFile, its rows given in parts, each
// band compressed as soon as its rows are in (Append returns while they compress; rows given
// with memory kept for them are read where they lie); null with a one-line reason.
std::unique_ptr<RowWriter> StartPng(OutputFile* file, const ImageShape& shape, std::string* error);
// Encodes the rows where they lie straight into an open OutputFile and leaves the commit to the
// caller. False with a one-line reason.
bool WritePngTo(OutputFile* file, const ImageRows& rows, std::string* error);
// The whole file at path, or nothing.
inline bool WritePng(const std::string& path, const ImageRows& rows, std::string* error) {
    OutputFile file;
    return file.Open(path, error) && WritePngTo(&file, rows, error) && file.Commit(error);
}
inline bool WritePng(const std::string& path, const ArgbImage& image, std::string* error) {
    return WritePng(path, RowsOf(image), error);
}

}  // namespace zv::tools
