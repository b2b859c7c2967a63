// The PNG of an 8-bit frame for the page, compressed in bands of rows on threads: each band is a
// deflate stream of its own (rows filtered with Sub, which looks at no other row; zlib's fastest
// level, run-length matches), and the streams are joined into the one zlib stream of the file.
// The pixels are those of the frame; the bytes are the view's own, not those of a PNG file that
// `zelvane render` writes.
#pragma once

#include <string>
#include <vector>

#include "imageio/image_buffer.h"

namespace zv::tools {

// False with a one-line reason for a 16-bit image or when zlib fails. threads >= 1.
bool EncodeFramePng(const ArgbImage& image, int threads, std::vector<unsigned char>* png,
                    std::string* error);

}  // namespace zv::tools
