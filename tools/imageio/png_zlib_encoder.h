// RGBA PNG files with zlib doing the compression and the checksums, for builds that have zlib
// but no libpng (Debian packages zlib for MinGW-w64, not libpng). The samples are those of the
// libpng writer: 8 bits per channel, or 16 with each channel scaled by PngSample16.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "imageio/image_buffer.h"
#include "imageio/row_writer.h"

namespace zv::tools {

// Takes the file's next bytes; false with a one-line reason in *error stops the encoding.
using PngByteSink =
    std::function<bool(const unsigned char* data, std::size_t size, std::string* error)>;

// Encodes the rows where they lie, one row at a time, handing the file's bytes to `write` in
// order. False with a one-line reason in *error (the sink's own when it refused).
// The same stream with the rows given in parts (row_writer.h); null with a one-line reason.
std::unique_ptr<RowWriter> StartPngWithZlib(const ImageShape& shape, PngByteSink write,
                                            std::string* error);
bool EncodePngWithZlib(const ImageRows& rows, const PngByteSink& write, std::string* error);

}  // namespace zv::tools
