// A frame's PNG for the page: the one zlib encoder with the page's settings, into memory.
#include "view/frame_png.h"

#include "imageio/png_compression.h"
#include "imageio/png_zlib_encoder.h"

namespace zv::tools {

bool EncodeFramePng(const ArgbImage& image, int threads, std::vector<unsigned char>* png,
                    std::string* error) {
    png->clear();
    return EncodePngWithZlib(
        RowsOf(image), kPngPageCompression, threads,
        [png](const unsigned char* data, std::size_t size, std::string*) {
            png->insert(png->end(), data, data + size);
            return true;
        },
        error);
}

}  // namespace zv::tools
