// Raw video frames, made in one pass over the image's rows.
#include "imageio/raw_video.h"

#include <cstdint>

#include "imageio/rgba_samples.h"

namespace zv::tools {

// Turns ARGB rows into one block of RGBA samples. The overload that returns a vector calls the one
// that sizes a vector, which calls the one that writes to a pointer and checks no size.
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
    // out steps by the same RowBytes that RawVideoBytes counts per row, so a buffer of that size
    // holds every row.
    for (std::int32_t y = 0; y < rows.height; ++y, out += rows.RowBytes()) {
        if (rows.deep) {
            RgbaRow16(rows, rows.Row(y), out, SampleOrder::LittleEndian);
        } else {
            RgbaRow8(rows.Row(y), width, out);
        }
    }
}

}  // namespace zv::tools
