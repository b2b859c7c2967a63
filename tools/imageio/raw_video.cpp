// Raw video frames, made in one pass over the image's rows.
#include "imageio/raw_video.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "imageio/png_writer.h"

namespace zv::tools {

std::vector<unsigned char> RawVideoFrame(const ImageRows& rows) {
    std::vector<unsigned char> bytes;
    RawVideoFrame(rows, &bytes);
    return bytes;
}

void RawVideoFrame(const ImageRows& rows, std::vector<unsigned char>* bytes) {
    bytes->resize(RawVideoBytes(rows));
    RawVideoFrame(rows, bytes->data());
}

std::size_t RawVideoBytes(const ImageRows& rows) {
    return rows.RowBytes() * static_cast<std::size_t>(rows.height);
}

namespace {

// One 8-bit row, alpha moved from the first byte of each pixel to the last. On a little-endian
// machine a pixel read as 32 bits is alpha | red << 8 | green << 16 | blue << 24, and the frame's
// is that rotated right by 8; two pixels a step, as 64 bits, instead of four byte moves a pixel
// (a sixth of a frame's work in a worker beyond the pixels themselves).
void RotateRow8(const unsigned char* row, std::size_t width, unsigned char* out) {
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kLow = 0x00FFFFFF00FFFFFFull;
        for (; x + 2 <= width; x += 2, row += 8, out += 8) {
            std::uint64_t two;
            std::memcpy(&two, row, sizeof two);
            two = ((two >> 8) & kLow) | ((two << 24) & ~kLow);
            std::memcpy(out, &two, sizeof two);
        }
    }
    for (; x < width; ++x, row += 4, out += 4) {
        out[0] = row[1];
        out[1] = row[2];
        out[2] = row[3];
        out[3] = row[0];
    }
}

}  // namespace

void RawVideoFrame(const ImageRows& rows, unsigned char* out) {
    const std::size_t width = static_cast<std::size_t>(rows.width);
    for (std::int32_t y = 0; y < rows.height; ++y) {
        const unsigned char* row = rows.Row(y);
        if (!rows.deep) {
            RotateRow8(row, width, out);
            out += 4 * width;
            continue;
        }
        for (std::int32_t x = 0; x < rows.width; ++x) {
            for (const int channel : {1, 2, 3, 0}) {
                const std::uint16_t s = PngSample16(rows.Get(row, x, channel));
                *out++ = static_cast<unsigned char>(s & 0xFF);
                *out++ = static_cast<unsigned char>(s >> 8);
            }
        }
    }
}

}  // namespace zv::tools
