// A frame's PNG from bands compressed side by side.
#include "view/frame_png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <thread>

namespace zv::tools {
namespace {

constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr unsigned char kFilterSub = 1;
// Bands smaller than this cost more in threads and flushes than they save.
constexpr std::int32_t kLeastBandRows = 32;

void PutBig32(std::vector<unsigned char>* out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(std::vector<unsigned char>* out, const char type[5], const unsigned char* data,
              std::size_t size) {
    PutBig32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data, data + size);
    const auto crc = crc32(0, out->data() + start, static_cast<uInt>(size + 4));
    PutBig32(out, static_cast<std::uint32_t>(crc));
}

// One band: its rows as RGBA with the Sub filter, deflated; the last band ends the stream, the
// others end on a byte with an empty stored block (a sync flush), so that the next band's
// stream follows it as the same stream's next blocks.
struct Band {
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    bool last = false;
    std::vector<unsigned char> deflated;
    uLong adler = 1;
    std::size_t raw_bytes = 0;
    bool ok = false;
};

void Compress(const ArgbImage& image, Band* band) {
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    std::vector<unsigned char> raw((row + 1) * static_cast<std::size_t>(band->bottom - band->top));
    unsigned char* out = raw.data();
    for (std::int32_t y = band->top; y < band->bottom; ++y) {
        const unsigned char* argb = image.bytes.data() + static_cast<std::size_t>(y) * row;
        *out++ = kFilterSub;
        unsigned char left[4] = {0, 0, 0, 0};
        for (std::int32_t x = 0; x < image.width; ++x, argb += 4) {
            const unsigned char rgba[4] = {argb[1], argb[2], argb[3], argb[0]};
            for (int c = 0; c < 4; ++c) {
                *out++ = static_cast<unsigned char>(rgba[c] - left[c]);
                left[c] = rgba[c];
            }
        }
    }
    band->raw_bytes = raw.size();
    band->adler = adler32(1, raw.data(), static_cast<uInt>(raw.size()));
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
    band->deflated.resize(deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = band->deflated.data();
    z.avail_out = static_cast<uInt>(band->deflated.size());
    const int flush = band->last ? Z_FINISH : Z_SYNC_FLUSH;
    const int status = deflate(&z, flush);
    band->ok =
        band->last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    band->deflated.resize(z.total_out);
    deflateEnd(&z);
}

}  // namespace

bool EncodeFramePng(const ArgbImage& image, int threads, std::vector<unsigned char>* png,
                    std::string* error) {
    if (image.deep || image.width <= 0 || image.height <= 0) {
        *error = "the page's PNG takes an 8-bit frame";
        return false;
    }
    const std::int32_t count = std::clamp<std::int32_t>(image.height / kLeastBandRows, 1, threads);
    std::vector<Band> bands(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        Band& b = bands[static_cast<std::size_t>(i)];
        b.top = static_cast<std::int32_t>(static_cast<std::int64_t>(image.height) * i / count);
        b.bottom =
            static_cast<std::int32_t>(static_cast<std::int64_t>(image.height) * (i + 1) / count);
        b.last = i + 1 == count;
    }
    {
        std::vector<std::thread> running;
        for (std::size_t i = 1; i < bands.size(); ++i) {
            running.emplace_back([&image, &band = bands[i]] { Compress(image, &band); });
        }
        Compress(image, &bands[0]);
        for (std::thread& t : running) t.join();
    }
    // The zlib stream: its header (deflate, a 32 KiB window, the fastest level), every band's
    // blocks and the checksum of all the rows.
    std::vector<unsigned char> stream = {0x78, 0x01};
    uLong adler = 1;
    for (const Band& b : bands) {
        if (!b.ok) {
            *error = "zlib could not compress the frame";
            return false;
        }
        stream.insert(stream.end(), b.deflated.begin(), b.deflated.end());
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.raw_bytes));
    }
    PutBig32(&stream, static_cast<std::uint32_t>(adler));

    png->assign(std::begin(kSignature), std::end(kSignature));
    std::vector<unsigned char> header;
    PutBig32(&header, static_cast<std::uint32_t>(image.width));
    PutBig32(&header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(),
                  {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
    PutChunk(png, "IHDR", header.data(), header.size());
    PutChunk(png, "IDAT", stream.data(), stream.size());
    PutChunk(png, "IEND", nullptr, 0);
    return true;
}

}  // namespace zv::tools
