// RGBA PNG streams with zlib doing the compression and the checksums: every build writes its PNG
// files through this encoder (Debian packages zlib for MinGW-w64, not libpng), and the view its
// page's frames. The samples are those of the libpng writer: 8 bits per channel, or 16 with
// each channel scaled by Sample16 (imageio/rgba_samples.h). How the rows are filtered,
// compressed and cut into bands is a settings row (imageio/png_compression.h); the bands are
// compressed on threads where there are several.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "imageio/image_buffer.h"
#include "imageio/png_compression.h"
#include "imageio/row_writer.h"

namespace zv::tools {

// Takes the file's next bytes; false with a one-line reason in *error stops the encoding. Called
// from one thread at a time, in the file's order, but not always from the caller's thread.
using PngByteSink =
    std::function<bool(const unsigned char* data, std::size_t size, std::string* error)>;

// The threads a PNG file is compressed on: ZELVANE_PNG_THREADS when it holds 1 to 64, else the
// cores this process may run on, at most kPngDefaultThreads.
inline constexpr int kPngDefaultThreads = 8;
int PngThreads();

// The stream of an image of that shape, its rows given in parts (row_writer.h), compressed with
// `settings` on `threads` threads (1: on the caller's, row by row as the rows come). Null with a
// one-line reason. Finish returns once every byte went to `write`. With kPngFileCompression the
// bytes are the same for any count of threads.
std::unique_ptr<RowWriter> StartPngWithZlib(const ImageShape& shape, const PngCompression& settings,
                                            int threads, PngByteSink write, std::string* error);
// The whole stream of the rows where they lie. False with a one-line reason in *error (the
// sink's own when it refused).
bool EncodePngWithZlib(const ImageRows& rows, const PngCompression& settings, int threads,
                       const PngByteSink& write, std::string* error);

}  // namespace zv::tools
