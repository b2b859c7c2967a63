// RGBA PNG files with zlib doing the compression and the checksums, for builds that have zlib
// but no libpng (Debian packages zlib for MinGW-w64, not libpng). The samples are those of the
// libpng writer: 8 bits per channel, or 16 with each channel scaled by PngSample16.
#pragma once

#include <string>
#include <vector>

#include "image_buffer.h"

namespace zv::tools {

// The whole file into *bytes. False with a one-line reason in *error; throws std::bad_alloc
// when memory runs out, like the other writers.
bool EncodePngWithZlib(const ArgbImage& image, std::vector<unsigned char>* bytes,
                       std::string* error);

}  // namespace zv::tools
