// How PNG files are compressed. One place, so that every build writes the same files byte for
// byte, with any count of threads. Why these values: docs/png-output.md.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace zv::tools {

// Every row is stored unfiltered (PNG filter type 0): the palettes' bands repeat whole pixels,
// which zlib's matches find in the samples as they are and which the differences of the other
// filters break into shorter matches.
//
// The image's stream is cut into bands of rows, each compressed on its own from an empty
// window and ended by a full flush (the last by the stream's end), so that the bands can be
// compressed at once on several threads and joined. A band's size depends on the image's
// width and depth only, never on the threads, so the file's bytes do not either.
struct PngCompression {
    int level;               // zlib's compression level
    int strategy;            // zlib's strategy
    std::size_t idat_bytes;  // compressed bytes per IDAT chunk
    std::size_t band_bytes;  // rows with their filter bytes per band: as many as fit, at least 1
};

// Level 4 is the first of zlib's lazy-matching levels: on rendered frames it makes files
// smaller than libpng's defaults (level 6, a filter chosen per row) in under half the time.
// Bands of 256 KiB make files 1.5 % larger than one stream on the default frame (32 bands),
// 0.2 % at 512 KiB (16 bands), 3.7 % at 128 KiB (64 bands).
inline constexpr PngCompression kPngFileCompression{4, Z_DEFAULT_STRATEGY, std::size_t{1} << 16,
                                                    std::size_t{1} << 18};

// The rows of each band of an image whose rows take row_bytes with their filter byte.
inline std::int32_t PngBandRows(std::size_t row_bytes) {
    const std::size_t rows = kPngFileCompression.band_bytes / row_bytes;
    return rows < 1 ? 1 : rows > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(rows);
}

}  // namespace zv::tools
