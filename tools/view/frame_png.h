// The PNG of a frame for the page, compressed in bands on threads with the page's settings
// (imageio/png_compression.h): the pixels are those of the frame, at its depth; the bytes are
// the view's own, not those of a PNG file that `zelvane render` writes.
#pragma once

#include <string>
#include <vector>

#include "imageio/image_buffer.h"

namespace zv::tools {

// False with a one-line reason when the encoder fails. threads >= 1: the view's workers, whose
// cores are idle while the frame is compressed.
bool EncodeFramePng(const ArgbImage& image, int threads, std::vector<unsigned char>* png,
                    std::string* error);

}  // namespace zv::tools
