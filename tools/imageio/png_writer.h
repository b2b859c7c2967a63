// RGBA PNG files through libpng: 8 bits per channel for 8-bit images; 16 bits for 16-bit
// images, each channel v becoming (v * 65535 + 16384) / 32768 in whole numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imageio/image_buffer.h"
#include "imageio/output_file.h"
#include "imageio/row_writer.h"

namespace zv::tools {

// The 16-bit render value 0 to 32768 as a PNG sample 0 to 65535. Inline: raw frames use it
// too, in builds without libpng.
inline std::uint16_t PngSample16(std::uint16_t v) {
    const std::uint32_t s = (static_cast<std::uint32_t>(v) * 65535u + 16384u) / 32768u;
    return static_cast<std::uint16_t>(s > 65535u ? 65535u : s);  // values above full intensity
}

// Row y as PNG's RGBA samples, big-endian for 16 bits as PNG stores them, into `samples`,
// which holds a row. Inline: both PNG encoders use it, the libpng one and the zlib one.
inline void PngSamples(const ImageRows& rows, std::int32_t y, unsigned char* samples) {
    const unsigned char* row = rows.Row(y);
    if (!rows.deep) {
        // Alpha moves from first to last; a plain byte loop, since this runs for every pixel
        // of every frame `zelvane view` sends.
        for (std::int32_t x = 0; x < rows.width; ++x, row += 4, samples += 4) {
            samples[0] = row[1];
            samples[1] = row[2];
            samples[2] = row[3];
            samples[3] = row[0];
        }
        return;
    }
    for (std::int32_t x = 0; x < rows.width; ++x) {
        for (const int c : {1, 2, 3, 0}) {
            const std::uint16_t s = PngSample16(rows.Get(row, x, c));
            *samples++ = static_cast<unsigned char>(s >> 8);
            *samples++ = static_cast<unsigned char>(s & 0xFF);
        }
    }
}

// The PNG file of an image of that shape into an open OutputFile, its rows given in parts;
// null with a one-line reason.
std::unique_ptr<RowWriter> StartPng(OutputFile* file, const ImageShape& shape,
                                    std::string* error);
// Encodes the rows where they lie straight into an open OutputFile, one row of PNG samples at a
// time, and leaves the commit to the caller. False with a one-line reason.
bool WritePngTo(OutputFile* file, const ImageRows& rows, std::string* error);
// The whole file at path, or nothing.
inline bool WritePng(const std::string& path, const ImageRows& rows, std::string* error) {
    OutputFile file;
    return file.Open(path, error) && WritePngTo(&file, rows, error) && file.Commit(error);
}
inline bool WritePng(const std::string& path, const ArgbImage& image, std::string* error) {
    return WritePng(path, RowsOf(image), error);
}
// The same PNG stream into memory (for `zelvane view`'s answers), or with Fast the same pixels
// in a larger stream made in less time. False with a one-line reason.
enum class PngSpeed { Small, Fast };
bool EncodePng(const ImageRows& rows, std::vector<unsigned char>* bytes, std::string* error,
               PngSpeed speed = PngSpeed::Small);

}  // namespace zv::tools
