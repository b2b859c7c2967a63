// Raw .argb files.
#include "argb_writer.h"

namespace zv::tools {

std::vector<unsigned char> EncodeArgb(const ArgbImage& image) {
    std::vector<unsigned char> bytes;
    bytes.reserve(image.argb.size() * (image.deep ? 2 : 1));
    for (const std::uint16_t v : image.argb) {
        bytes.push_back(static_cast<unsigned char>(v & 0xFF));
        if (image.deep) bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
    return bytes;
}

bool WriteArgb(const std::string& path, const ArgbImage& image, std::string* error) {
    return WriteFileAtomically(path, EncodeArgb(image), error);
}

}  // namespace zv::tools
