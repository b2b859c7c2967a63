// Frames as `zelvane animate --raw-video` writes them: rows top to bottom, channels red, green,
// blue, alpha; one byte each at depth 8 (FFmpeg's rgba), two bytes little-endian at depth 16
// (rgba64le) with the PNG files' 16-bit scaling.
#pragma once

#include <cstddef>
#include <vector>

#include "imageio/image_buffer.h"

namespace zv::tools {

std::vector<unsigned char> RawVideoFrame(const ImageRows& rows);
// The same into *bytes, whose memory is reused from frame to frame.
void RawVideoFrame(const ImageRows& rows, std::vector<unsigned char>* bytes);
// How many bytes a frame of these rows is, and the frame written there.
std::size_t RawVideoBytes(const ImageRows& rows);
void RawVideoFrame(const ImageRows& rows, unsigned char* out);

}  // namespace zv::tools
