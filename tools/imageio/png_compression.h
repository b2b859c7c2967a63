// How PNG files are compressed, by both encoders: libpng's in builds that have it, zlib's in the
// others. One place, so that every build writes the same files (byte for byte once the rows
// with their filter bytes pass 16 KiB; below that libpng narrows zlib's window). Why these
// values: docs/png-output.md.
#pragma once

#include <zlib.h>

#include <cstddef>

namespace zv::tools {

// Every row is stored unfiltered (PNG filter type 0): the palettes' bands repeat whole pixels,
// which zlib's matches find in the samples as they are and which the differences of the other
// filters break into shorter matches.
struct PngCompression {
    int level;               // zlib's compression level
    int strategy;            // zlib's strategy
    std::size_t idat_bytes;  // compressed bytes per IDAT chunk
};

// Level 4 is the first of zlib's lazy-matching levels: on rendered frames it makes files
// smaller than libpng's defaults (level 6, a filter chosen per row) in under half the time.
inline constexpr PngCompression kPngFileCompression{4, Z_DEFAULT_STRATEGY, std::size_t{1} << 16};

}  // namespace zv::tools
