// Raw video frames, made in one pass over the image's rows.
#include "raw_video.h"

#include "png_writer.h"

namespace zv::tools {

// Packs an image whose channels are stored alpha first into one frame ordered red, green, blue,
// alpha. The vector overloads size their buffer with RawVideoBytes and pass it to the pointer
// overload, which does the conversion and needs that much room from its caller.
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

void RawVideoFrame(const ImageRows& rows, unsigned char* out) {
    const std::size_t width = static_cast<std::size_t>(rows.width);
    for (std::int32_t y = 0; y < rows.height; ++y) {
        const unsigned char* row = rows.Row(y);
        if (!rows.deep) {
            for (std::size_t x = 0; x < width; ++x, row += 4, out += 4) {
                out[0] = row[1];
                out[1] = row[2];
                out[2] = row[3];
                out[3] = row[0];
            }
            continue;
        }
        // Samples are widened by PngSample16 but stored low byte first, unlike in the PNG: 16384
        // becomes 32768, written as the bytes 0x00, 0x80.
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
