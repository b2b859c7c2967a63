// A PNG file is a signature and chunks (length, type, data, CRC-32 of type and data); the image
// is one zlib stream of rows, each led by its filter byte, cut into IDAT chunks. zlib makes the
// stream and every CRC; this file only lays out the bytes.
#include "png_zlib_encoder.h"

#include <zlib.h>

#include <array>
#include <cstdint>

#include "png_writer.h"

namespace zv::tools {
namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Compressed bytes per IDAT chunk: any size up to 2^31 - 1 is valid; this one keeps the buffer
// small.
constexpr std::size_t kChunkData = 1 << 16;
constexpr unsigned char kFilterNone = 0;

void PutBe32(std::vector<unsigned char>* out, std::uint32_t v) {
    for (const int shift : {24, 16, 8, 0}) out->push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(std::vector<unsigned char>* out, const char (&type)[5], const unsigned char* data,
              std::size_t length) {
    PutBe32(out, static_cast<std::uint32_t>(length));
    const auto* type_bytes = reinterpret_cast<const unsigned char*>(type);
    out->insert(out->end(), type_bytes, type_bytes + 4);
    out->insert(out->end(), data, data + length);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, type_bytes, 4);
    if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
    PutBe32(out, static_cast<std::uint32_t>(crc));
}

// Row y as its filter byte and PNG's RGBA samples, big-endian for 16 bits, into `row`.
void PngRow(const ArgbImage& image, std::int32_t y, std::vector<unsigned char>* row) {
    unsigned char* out = row->data();
    *out++ = kFilterNone;
    const std::size_t first = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    for (std::size_t i = first; i < first + static_cast<std::size_t>(image.width); ++i) {
        for (const int c : {1, 2, 3, 0}) {
            const std::uint16_t v = image.Get(i, c);
            if (image.deep) {
                const std::uint16_t s = PngSample16(v);
                *out++ = static_cast<unsigned char>(s >> 8);
                *out++ = static_cast<unsigned char>(s & 0xFF);
            } else {
                *out++ = static_cast<unsigned char>(v);
            }
        }
    }
}

// zlib's deflate state, ended on every path.
class Deflater {
public:
    Deflater() { ok_ = deflateInit(&stream_, Z_DEFAULT_COMPRESSION) == Z_OK; }
    ~Deflater() {
        if (ok_) deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    bool Ok() const { return ok_; }

    // Compresses `in` (all of it; Z_FINISH ends the stream), emitting an IDAT chunk into *out
    // whenever `chunk` fills. False when zlib reports an error.
    bool Feed(const unsigned char* in, std::size_t length, int flush,
              std::vector<unsigned char>* chunk, std::vector<unsigned char>* out) {
        stream_.next_in = const_cast<Bytef*>(in);  // zlib's interface predates const
        stream_.avail_in = static_cast<uInt>(length);
        for (;;) {
            stream_.next_out = chunk->data() + used_;
            stream_.avail_out = static_cast<uInt>(chunk->size() - used_);
            const int status = deflate(&stream_, flush);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
            used_ = chunk->size() - stream_.avail_out;
            if (used_ == chunk->size() || (status == Z_STREAM_END && used_ > 0)) {
                PutChunk(out, "IDAT", chunk->data(), used_);
                used_ = 0;
            }
            if (status == Z_STREAM_END) return true;
            if (flush != Z_FINISH && stream_.avail_in == 0 && stream_.avail_out != 0) return true;
        }
    }

private:
    z_stream stream_{};
    bool ok_ = false;
    std::size_t used_ = 0;
};

}  // namespace

bool EncodePngWithZlib(const ArgbImage& image, std::vector<unsigned char>* bytes,
                       std::string* error) {
    if (image.width <= 0 || image.height <= 0) {
        *error = "a PNG image needs a width and a height of at least 1";
        return false;
    }
    // Rows are handed to zlib one at a time; a row's length must fit zlib's 32-bit counts.
    const std::size_t row_bytes = 1 + static_cast<std::size_t>(image.width) * (image.deep ? 8 : 4);
    if (row_bytes > 0xFFFFFFFFu) {
        *error = "the image is too wide for a PNG file";
        return false;
    }
    Deflater deflater;
    if (!deflater.Ok()) {
        *error = "cannot start the PNG encoder";
        return false;
    }
    std::vector<unsigned char>& out = *bytes;
    out.clear();
    out.insert(out.end(), kSignature.begin(), kSignature.end());

    std::array<unsigned char, 13> header{};
    const auto w = static_cast<std::uint32_t>(image.width);
    const auto h = static_cast<std::uint32_t>(image.height);
    for (int k = 0; k < 4; ++k) {
        header[k] = static_cast<unsigned char>(w >> (24 - 8 * k));
        header[4 + k] = static_cast<unsigned char>(h >> (24 - 8 * k));
    }
    header[8] = image.deep ? 16 : 8;  // bits per sample
    header[9] = 6;                    // colour type: RGB with alpha
    // Compression, filter method and interlace: 0, the only method and no interlace.
    PutChunk(&out, "IHDR", header.data(), header.size());

    std::vector<unsigned char> row(row_bytes);
    std::vector<unsigned char> chunk(kChunkData);
    for (std::int32_t y = 0; y < image.height; ++y) {
        PngRow(image, y, &row);
        if (!deflater.Feed(row.data(), row.size(), Z_NO_FLUSH, &chunk, &out)) {
            *error = "PNG encoding failed";
            return false;
        }
    }
    if (!deflater.Feed(nullptr, 0, Z_FINISH, &chunk, &out)) {
        *error = "PNG encoding failed";
        return false;
    }
    PutChunk(&out, "IEND", nullptr, 0);
    return true;
}

}  // namespace zv::tools
