// A rendered image as the zelvane command hands it to its file writers: channels alpha, red,
// green, blue per pixel, rows top to bottom, in the render's own units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::tools {

// The file formats a rendered image is written in (imageio/image_files.h has their table).
enum class ImageFormat { Png, Argb };

// The size and depth of an image: what every image form here shares.
struct ImageShape {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool deep = false;  // 16-bit channels, full intensity 32768; else 0 to 255

    std::size_t RowBytes() const { return static_cast<std::size_t>(width) * (deep ? 8 : 4); }
};

struct ArgbImage : ImageShape {
    // The channels as a .argb file holds them, so that it is written as it is: 4 per pixel, one
    // byte each, or two bytes little-endian each for 16-bit images.
    std::vector<unsigned char> bytes;

    // Channel c (0 alpha, 1 red, 2 green, 3 blue) of pixel i, counted row by row.
    std::uint16_t Get(std::size_t i, int c) const {
        const std::size_t k = i * 4 + static_cast<std::size_t>(c);
        if (!deep) return bytes[k];
        return static_cast<std::uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    }
    void Set(std::size_t i, int c, std::uint16_t v) {
        const std::size_t k = i * 4 + static_cast<std::size_t>(c);
        if (!deep) {
            bytes[k] = static_cast<unsigned char>(v);
            return;
        }
        bytes[2 * k] = static_cast<unsigned char>(v & 0xFF);
        bytes[2 * k + 1] = static_cast<unsigned char>(v >> 8);
    }
};

// The rows of an image where they lie, for writing it without a copy: an ArgbImage, or the
// host's output image itself. Pixels are alpha, red, green, blue, one byte per channel or two.
struct ImageRows : ImageShape {
    const unsigned char* top = nullptr;  // the first byte of row 0
    std::ptrdiff_t stride = 0;           // bytes from a row to the next; negative bottom-up
    bool little_endian = true;           // the order of the two bytes of a 16-bit channel

    const unsigned char* Row(std::int32_t y) const { return top + stride * y; }
    // Channel c (0 alpha to 3 blue) of pixel x in a row that Row returned.
    std::uint16_t Get(const unsigned char* row, std::int32_t x, int c) const {
        const std::size_t k = static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(c);
        if (!deep) return row[k];
        const unsigned char lo = row[2 * k + (little_endian ? 0 : 1)];
        const unsigned char hi = row[2 * k + (little_endian ? 1 : 0)];
        return static_cast<std::uint16_t>(lo | hi << 8);
    }
};

inline ImageRows RowsOf(const ArgbImage& image) {
    ImageRows rows;
    rows.width = image.width;
    rows.height = image.height;
    rows.deep = image.deep;
    rows.top = image.bytes.data();
    rows.stride = static_cast<std::ptrdiff_t>(rows.RowBytes());
    return rows;
}

}  // namespace zv::tools
