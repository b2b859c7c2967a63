// The PNG of an 8-bit frame for the page, compressed in bands on threads with the page's
// settings (imageio/png_compression.h): the pixels are those of the frame; the bytes are the
// view's own, not those of a PNG file that `zelvane render` writes.
#pragma once

#include <string>
#include <vector>

#include "imageio/image_buffer.h"

namespace zv::tools {

// False with a one-line reason for a 16-bit image, which the view sends through its other PNG
// encoder, or when zlib fails. threads >= 1.
bool EncodeFramePng(const ArgbImage& image, int threads, std::vector<unsigned char>* png,
                    std::string* error);

}  // namespace zv::tools
