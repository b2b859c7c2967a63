// A PNG file is a signature and chunks (length, type, data, CRC-32 of type and data); the image
// is one zlib stream of rows, each led by its filter byte, cut into IDAT chunks. zlib makes the
// stream and every CRC; this file only lays out the bytes.
#include "imageio/png_zlib_encoder.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "imageio/png_compression.h"
#include "imageio/png_writer.h"

namespace zv::tools {
namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Compressed bytes per IDAT chunk: any size up to 2^31 - 1 is valid; this one keeps the buffer
// small.
constexpr std::size_t kChunkData = kPngFileCompression.idat_bytes;
constexpr unsigned char kFilterNone = 0;

void SetBe32(unsigned char* out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<unsigned char>(v >> (24 - 8 * k));
}

bool PutChunk(const PngByteSink& write, const char (&type)[5], const unsigned char* data,
              std::size_t length, std::string* error) {
    std::array<unsigned char, 8> head{};
    SetBe32(head.data(), static_cast<std::uint32_t>(length));
    for (int k = 0; k < 4; ++k) head[4 + k] = static_cast<unsigned char>(type[k]);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, head.data() + 4, 4);
    if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
    std::array<unsigned char, 4> tail{};
    SetBe32(tail.data(), static_cast<std::uint32_t>(crc));
    return write(head.data(), head.size(), error) && (length == 0 || write(data, length, error)) &&
           write(tail.data(), tail.size(), error);
}

// Row y as its filter byte and PNG's RGBA samples into `out`, which holds the filter byte and
// a row.
void PngRow(const ImageRows& rows, std::int32_t y, unsigned char* out) {
    *out = kFilterNone;
    PngSamples(rows, y, out + 1);
}

// zlib's deflate state, ended on every path, and the IDAT chunk it fills.
class IdatStream {
public:
    IdatStream() : chunk_(kChunkData) {
        // The widest window and memory level 8, deflateInit's defaults and libpng's.
        ok_ = deflateInit2(&stream_, kPngFileCompression.level, Z_DEFLATED, MAX_WBITS, 8,
                           kPngFileCompression.strategy) == Z_OK;
    }
    ~IdatStream() {
        if (ok_) deflateEnd(&stream_);
    }
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;
    bool Ok() const { return ok_; }

    // Compresses all of `in` (Z_FINISH: and ends the stream), handing each IDAT chunk to
    // `write` as it fills. False when zlib or the sink fails; *zlib_failed tells which.
    bool Feed(const unsigned char* in, std::size_t length, int flush, const PngByteSink& write,
              bool* zlib_failed, std::string* error) {
        stream_.next_in = const_cast<Bytef*>(in);  // zlib's interface predates const
        stream_.avail_in = static_cast<uInt>(length);
        for (;;) {
            stream_.next_out = chunk_.data() + used_;
            stream_.avail_out = static_cast<uInt>(chunk_.size() - used_);
            const int status = deflate(&stream_, flush);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                *zlib_failed = true;
                return false;
            }
            used_ = chunk_.size() - stream_.avail_out;
            if (used_ == chunk_.size() || (status == Z_STREAM_END && used_ > 0)) {
                if (!PutChunk(write, "IDAT", chunk_.data(), used_, error)) return false;
                used_ = 0;
            }
            if (status == Z_STREAM_END) return true;
            // Without Z_FINISH deflate is done with the input once it leaves room to spare.
            if (flush != Z_FINISH && stream_.avail_in == 0 && stream_.avail_out != 0) return true;
        }
    }

private:
    z_stream stream_{};
    bool ok_ = false;
    std::vector<unsigned char> chunk_;
    std::size_t used_ = 0;
};

class ZlibPngRows final : public RowWriter {
public:
    ZlibPngRows(const ImageShape& shape, PngByteSink write)
        : RowWriter(shape), write_(std::move(write)) {}

    // The signature and the header. False with a one-line reason.
    bool Start(std::string* error) {
        const ImageShape& shape = Shape();
        if (shape.width <= 0 || shape.height <= 0) {
            *error = "a PNG image needs a width and a height of at least 1";
            return false;
        }
        // Each row goes to zlib in one piece, so its length must fit zlib's 32-bit counts.
        const std::size_t row_bytes = 1 + shape.RowBytes();
        if (row_bytes > 0xFFFFFFFFu) {
            *error = "the image is too wide for the PNG encoder";
            return false;
        }
        if (!idat_.Ok()) {
            *error = "cannot start the PNG encoder";
            return false;
        }
        std::array<unsigned char, 13> header{};
        SetBe32(header.data(), static_cast<std::uint32_t>(shape.width));
        SetBe32(header.data() + 4, static_cast<std::uint32_t>(shape.height));
        header[8] = shape.deep ? 16 : 8;  // bits per sample
        header[9] = 6;                    // colour type: RGB with alpha
        // Bytes 10 to 12, compression, filter method and interlace, stay 0: the only compression
        // and filter methods, and no interlace.
        row_.resize(row_bytes);
        return write_(kSignature.data(), kSignature.size(), error) &&
               PutChunk(write_, "IHDR", header.data(), header.size(), error);
    }

private:
    bool Put(const ImageRows& rows, std::string* error) override {
        bool zlib_failed = false;
        for (std::int32_t y = 0; y < rows.height; ++y) {
            PngRow(rows, y, row_.data());
            if (!idat_.Feed(row_.data(), row_.size(), Z_NO_FLUSH, write_, &zlib_failed, error)) {
                return Failed(zlib_failed, error);
            }
        }
        return true;
    }

    bool End(std::string* error) override {
        bool zlib_failed = false;
        if (!idat_.Feed(nullptr, 0, Z_FINISH, write_, &zlib_failed, error)) {
            return Failed(zlib_failed, error);
        }
        return PutChunk(write_, "IEND", nullptr, 0, error);
    }

    // zlib's own failure, or the sink's with its reason already in *error.
    static bool Failed(bool zlib_failed, std::string* error) {
        if (zlib_failed) *error = "PNG compression failed";
        return false;
    }

    PngByteSink write_;
    IdatStream idat_;
    std::vector<unsigned char> row_;  // the filter byte and one row of samples
};

}  // namespace

std::unique_ptr<RowWriter> StartPngWithZlib(const ImageShape& shape, PngByteSink write,
                                            std::string* error) {
    auto png = std::make_unique<ZlibPngRows>(shape, std::move(write));
    if (!png->Start(error)) return nullptr;
    return png;
}

bool EncodePngWithZlib(const ImageRows& rows, const PngByteSink& write, std::string* error) {
    const auto png = StartPngWithZlib(ImageShape{rows.width, rows.height, rows.deep}, write, error);
    return png != nullptr && png->Append(rows, error) && png->Finish(error);
}

}  // namespace zv::tools
