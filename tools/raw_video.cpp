// Raw video frames.
#include "raw_video.h"

#include "png_writer.h"

namespace zv::tools {

std::vector<unsigned char> RawVideoFrame(const ArgbImage& image) {
    std::vector<unsigned char> bytes;
    bytes.reserve(image.bytes.size());
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        for (const int channel : {1, 2, 3, 0}) {
            const std::uint16_t v = image.Get(i, channel);
            if (image.deep) {
                const std::uint16_t s = PngSample16(v);
                bytes.push_back(static_cast<unsigned char>(s & 0xFF));
                bytes.push_back(static_cast<unsigned char>(s >> 8));
            } else {
                bytes.push_back(static_cast<unsigned char>(v));
            }
        }
    }
    return bytes;
}

}  // namespace zv::tools
