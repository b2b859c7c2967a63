// How PNG streams are compressed: one settings row for each use (the files, the view's page),
// and where a row cuts an image into bands. The rows live here only, so that every build writes
// the same files byte for byte with any count of threads. Why these values: docs/png-output.md.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "imageio/image_buffer.h"

namespace zv::tools {

// PNG's filter type, the byte that leads each stored row. Only filters that look at no other
// row are offered, so that the bands stay independent.
enum class PngFilter : unsigned char {
    None = 0,  // the samples as they are
    Sub = 1,   // each byte less the same channel's byte one pixel to the left
};

// How the rows of an image are cut into bands: each band is compressed on its own, from an
// empty window, and ended by a full flush (the last by the stream's end), so that the bands can
// be compressed at once on several threads and joined.
enum class PngBandSizing : unsigned char {
    // As many rows as fit band_bytes with their filter bytes, at least 1: the bands, and so the
    // bytes, hang on the image's width and depth only, never on the threads.
    FixedBytes,
    // One band a thread, their heights equal give or take a row, none lower than
    // least_band_rows (one band when the image is lower): the bytes hang on the threads too.
    SplitByThreads,
};

struct PngCompression {
    PngFilter filter;
    int level;               // zlib's compression level, 0 to 9
    int strategy;            // zlib's strategy, Z_DEFAULT_STRATEGY to Z_FIXED
    std::size_t idat_bytes;  // compressed bytes per IDAT chunk, 1 to 2^31 - 1
    PngBandSizing bands;
    std::size_t band_bytes;        // FixedBytes: rows with their filter bytes per band, at least 1
    std::int32_t least_band_rows;  // SplitByThreads: rows of a band at least, at least 1
};

// Whether a row holds settings that zlib and PNG take.
constexpr bool PngCompressionValid(const PngCompression& c) {
    return (c.filter == PngFilter::None || c.filter == PngFilter::Sub) && c.level >= 0 &&
           c.level <= 9 && c.strategy >= Z_DEFAULT_STRATEGY && c.strategy <= Z_FIXED &&
           c.idat_bytes >= 1 && c.idat_bytes <= 0x7FFFFFFF &&
           (c.bands == PngBandSizing::FixedBytes
                ? c.band_bytes >= 1
                : c.bands == PngBandSizing::SplitByThreads && c.least_band_rows >= 1);
}

// The files of `render` and `animate`. No filter: the palettes' bands repeat whole pixels,
// which zlib's matches find in the samples as they are and which the differences of the
// filters break into shorter matches. Level 4, the first of zlib's lazy-matching levels, makes
// smaller files than libpng's defaults in under half their time; bands of 256 KiB cost the
// default frame little in size and give 8 threads 32 bands (figures: docs/png-output.md).
inline constexpr PngCompression kPngFileCompression{
    .filter = PngFilter::None,
    .level = 4,
    .strategy = Z_DEFAULT_STRATEGY,
    .idat_bytes = std::size_t{1} << 16,
    .bands = PngBandSizing::FixedBytes,
    .band_bytes = std::size_t{1} << 18,
    .least_band_rows = 1,
};

// The frames `zelvane view` sends its page, which never leave the machine: the same pixels in a
// larger stream made in less time. zlib's fastest level with run-length matches only, which
// find the runs of zeros that the Sub filter leaves of a band of one colour. A band a thread:
// bands lower than 32 rows cost more in threads and flushes than they save.
inline constexpr PngCompression kPngPageCompression{
    .filter = PngFilter::Sub,
    .level = 1,
    .strategy = Z_RLE,
    .idat_bytes = std::size_t{1} << 16,
    .bands = PngBandSizing::SplitByThreads,
    .band_bytes = 0,
    .least_band_rows = 32,
};

static_assert(PngCompressionValid(kPngFileCompression));
static_assert(PngCompressionValid(kPngPageCompression));

// The rows of each band but the last under FixedBytes, for an image whose rows take row_bytes
// with their filter byte.
inline std::int32_t PngBandRows(const PngCompression& c, std::size_t row_bytes) {
    const std::size_t rows = c.band_bytes / row_bytes;
    return rows < 1 ? 1 : rows > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(rows);
}

// Where the bands of an image start: band k holds the rows Top(k) to Top(k + 1) - 1, and
// Top(count) is the image's height.
struct PngBandPlan {
    std::int32_t height = 0;
    std::int32_t count = 1;
    std::int32_t rows = 0;  // each band's but the last; 0: the height shared out over `count`

    std::int32_t Top(std::int32_t band) const {
        const std::int64_t top =
            rows > 0 ? std::int64_t{band} * rows : std::int64_t{height} * band / count;
        return static_cast<std::int32_t>(std::min<std::int64_t>(top, height));
    }
};

// The bands of an image of that shape (height at least 1) on `threads` threads (at least 1).
inline PngBandPlan PlanPngBands(const PngCompression& c, const ImageShape& shape, int threads) {
    PngBandPlan plan;
    plan.height = shape.height;
    if (c.bands == PngBandSizing::FixedBytes) {
        plan.rows = PngBandRows(c, 1 + shape.RowBytes());
        plan.count =
            static_cast<std::int32_t>((std::int64_t{shape.height} + plan.rows - 1) / plan.rows);
    } else {
        plan.count = std::clamp(shape.height / c.least_band_rows, 1, std::max(threads, 1));
    }
    return plan;
}

}  // namespace zv::tools
