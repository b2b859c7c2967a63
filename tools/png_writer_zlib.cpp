// PNG output in a build without libpng (Debian packages none for MinGW-w64): the same files
// through the zlib encoder, written as the libpng build writes them.
#include "png_writer.h"
#include "png_zlib_encoder.h"

namespace zv::tools {

bool EncodePng(const ArgbImage& image, std::vector<unsigned char>* bytes, std::string* error) {
    return EncodePngWithZlib(image, bytes, error);
}

bool WritePng(const std::string& path, const ArgbImage& image, std::string* error) {
    std::vector<unsigned char> bytes;
    return EncodePng(image, &bytes, error) && WriteFileAtomically(path, bytes, error);
}

}  // namespace zv::tools
