// The zlib PNG encoder that every build writes its files with, decoded by libpng, which checks
// every CRC and the zlib stream: typed samples for both depths, files that decode to exactly the
// pixels of libpng's own encoder, in one band or several, on one thread or several, including
// rows longer than one IDAT chunk; and an image of one band is zlib's own stream.
#include "imageio/png_zlib_encoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imageio/png_writer.h"

namespace zv::tools {
namespace {

struct Decoded {
    bool ok = false;
    std::string error;
    std::uint32_t width = 0, height = 0;
    int bit_depth = 0, color_type = -1, interlace = -1;
    std::vector<std::vector<unsigned char>> rows;
};

struct MemoryReader {
    const std::vector<unsigned char>* bytes;
    std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (r->at + length > r->bytes->size()) png_error(png, "read past the end of the file");
    std::copy(r->bytes->begin() + static_cast<std::ptrdiff_t>(r->at),
              r->bytes->begin() + static_cast<std::ptrdiff_t>(r->at + length), out);
    r->at += length;
}

// libpng's errors end the decode quietly: the test reports them.
[[noreturn]] void Refuse(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// The file's rows as stored (no transformation), with libpng's error if it rejects the file.
// Every libpng call runs before any C++ object changes, so a longjmp skips no destructor.
Decoded Decode(const std::vector<unsigned char>& file) {
    Decoded d;
    MemoryReader reader{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, Ignore);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        d.error = "libpng rejected the file";
        return d;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    // The end of the file is read too, so the last IDAT's CRC and the zlib stream's checksum
    // are checked.
    const std::uint32_t width = png_get_image_width(png, info);
    const std::uint32_t height = png_get_image_height(png, info);
    const int bit_depth = png_get_bit_depth(png, info);
    const int color_type = png_get_color_type(png, info);
    const int interlace = png_get_interlace_type(png, info);
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    png_bytepp rows = png_get_rows(png, info);
    std::vector<std::vector<unsigned char>> copied;
    for (std::uint32_t y = 0; y < height; ++y) copied.emplace_back(rows[y], rows[y] + row_bytes);
    png_destroy_read_struct(&png, &info, nullptr);
    d = {true, "", width, height, bit_depth, color_type, interlace, std::move(copied)};
    return d;
}

ArgbImage MakeImage(std::int32_t width, std::int32_t height, bool deep) {
    ArgbImage image;
    image.width = width;
    image.height = height;
    image.deep = deep;
    image.bytes.assign(static_cast<std::size_t>(width) * height * 4 * (deep ? 2 : 1), 0);
    return image;
}

// The zlib encoder's file, gathered in memory.
bool EncodeWithZlib(const ArgbImage& image, std::vector<unsigned char>* file, std::string* error,
                    int threads = 1, const PngCompression& settings = kPngFileCompression) {
    file->clear();
    return EncodePngWithZlib(
        RowsOf(image), settings, threads,
        [file](const unsigned char* data, std::size_t size, std::string*) {
            file->insert(file->end(), data, data + size);
            return true;
        },
        error);
}

// The rows a PNG file of the image must decode to: PNG's RGBA samples of each row.
std::vector<std::vector<unsigned char>> StoredRows(const ArgbImage& image) {
    const ImageRows rows = RowsOf(image);
    std::vector<std::vector<unsigned char>> stored(static_cast<std::size_t>(image.height));
    for (std::int32_t y = 0; y < image.height; ++y) {
        stored[static_cast<std::size_t>(y)].resize(rows.RowBytes());
        PngSamples(rows, y, stored[static_cast<std::size_t>(y)].data());
    }
    return stored;
}

TEST(PngZlibEncoderTest, SamplesAsStored) {
    struct Row {
        const char* what;
        bool deep;
        // Per pixel alpha, red, green, blue in the render's units.
        std::vector<std::uint16_t> argb;
        // The stored row: red, green, blue, alpha per pixel, bytes as in the file.
        std::vector<unsigned char> expected;
    } rows[] = {
        {"8 bits", false, {255, 1, 2, 3, 0, 255, 128, 7}, {1, 2, 3, 255, 255, 128, 7, 0}},
        // 16 bits: v becomes (v x 65535 + 16384) / 32768, full intensity 32768 becomes 65535
        // and values above it stay there; stored big-endian.
        {"16 bits",
         true,
         {32768, 0, 1, 16384, 32767, 40000, 65535, 12},
         {0x00, 0x00, 0x00, 0x02, 0x80, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x18, 0xFF,
          0xFD}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ArgbImage image = MakeImage(2, 1, r.deep);
        for (std::size_t k = 0; k < r.argb.size(); ++k)
            image.Set(k / 4, static_cast<int>(k % 4), r.argb[k]);
        std::vector<unsigned char> file;
        std::string error;
        ASSERT_TRUE(EncodeWithZlib(image, &file, &error)) << error;
        const Decoded d = Decode(file);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.width, 2u);
        EXPECT_EQ(d.height, 1u);
        EXPECT_EQ(d.bit_depth, r.deep ? 16 : 8);
        EXPECT_EQ(d.color_type, PNG_COLOR_TYPE_RGB_ALPHA);
        EXPECT_EQ(d.interlace, PNG_INTERLACE_NONE);
        ASSERT_EQ(d.rows.size(), 1u);
        EXPECT_EQ(d.rows[0], r.expected);
    }
}

// IDAT chunks in a file, counted by walking the chunk list.
int IdatChunks(const std::vector<unsigned char>& file) {
    int n = 0;
    for (std::size_t at = 8; at + 8 <= file.size();) {
        const std::size_t length = std::size_t{file[at]} << 24 | std::size_t{file[at + 1]} << 16 |
                                   std::size_t{file[at + 2]} << 8 | file[at + 3];
        n += std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                         file.begin() + static_cast<std::ptrdiff_t>(at + 8)) == "IDAT";
        at += 12 + length;
    }
    return n;
}

// libpng's decoder reads every file as the image's samples, with the files' settings and the
// page's (Sub filtered), on one thread or several. The noise does not compress, so the wide
// images' streams span several IDAT chunks; the tall ones are several bands, the last one short.
TEST(PngZlibEncoderTest, LibpngDecodesTheImagesSamples) {
    struct Row {
        const char* what;
        std::int32_t width, height;
        bool deep;
        bool noise;
        int min_idat_chunks;
    } rows[] = {
        {"1 x 1, 8 bits", 1, 1, false, false, 1},
        {"gradient 37 x 23, 8 bits", 37, 23, false, false, 1},
        {"gradient 37 x 23, 16 bits", 37, 23, true, false, 1},
        {"noise 9000 x 3, 16 bits: rows longer than a chunk", 9000, 3, true, true, 3},
        {"noise 301 x 217, 8 bits", 301, 217, false, true, 3},
        {"gradient 300 x 901, 16 bits: 9 bands", 300, 901, true, false, 1},
        {"noise 9000 x 13, 16 bits: bands of 3 rows", 9000, 13, true, true, 9},
    };
    for (const Row& r : rows) {
        ArgbImage image = MakeImage(r.width, r.height, r.deep);
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < static_cast<std::size_t>(r.width) * r.height; ++i) {
            for (int c = 0; c < 4; ++c) {
                state = state * 1103515245u + 12345u;
                const std::uint16_t v =
                    r.noise
                        ? static_cast<std::uint16_t>(state >> 16)
                        : static_cast<std::uint16_t>((i * 7 + static_cast<std::size_t>(c) * 50) %
                                                     (r.deep ? 32769 : 256));
                image.Set(i, c, r.deep ? v : static_cast<std::uint16_t>(v & 0xFF));
            }
        }
        const std::vector<std::vector<unsigned char>> expected = StoredRows(image);
        std::string error;
        for (const auto& [settings, name] :
             {std::pair{kPngFileCompression, "files"}, std::pair{kPngPageCompression, "page"}}) {
            for (const int threads : {1, 3}) {
                SCOPED_TRACE(std::string(r.what) + ", " + name + ", " + std::to_string(threads) +
                             " threads");
                std::vector<unsigned char> ours;
                ASSERT_TRUE(EncodeWithZlib(image, &ours, &error, threads, settings)) << error;
                const Decoded a = Decode(ours);
                ASSERT_TRUE(a.ok) << a.error;
                EXPECT_EQ(a.bit_depth, r.deep ? 16 : 8);
                EXPECT_EQ(a.width, static_cast<std::uint32_t>(r.width));
                EXPECT_EQ(a.height, static_cast<std::uint32_t>(r.height));
                EXPECT_TRUE(a.rows == expected)
                    << "the file decodes to other rows than the image's";
                EXPECT_GE(IdatChunks(ours), r.min_idat_chunks);
            }
        }
    }
}

// The file of an image of one band is zlib's own stream of its rows (zlib's header and
// checksum around deflate's blocks), cut into IDAT chunks of 64 KiB: the bands change nothing
// else, and the header and checksum this encoder writes itself are zlib's.
TEST(PngZlibEncoderTest, OneBandIsZlibsOwnStream) {
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "16 bits" : "8 bits");
        // Noise in its top half, so that the stream spans two chunks; 63 rows of 4001 bytes
        // with their filter bytes fit one band.
        ArgbImage image = MakeImage(deep ? 500 : 1000, 63, deep);
        std::uint32_t state = 7;
        for (std::size_t i = 0; i < image.bytes.size() / 2; ++i) {
            state = state * 1103515245u + 12345u;
            image.bytes[i] = static_cast<unsigned char>(state >> 23);
        }
        std::vector<unsigned char> file;
        std::string error;
        ASSERT_TRUE(EncodeWithZlib(image, &file, &error)) << error;

        std::vector<unsigned char> raw;
        const ImageRows rows = RowsOf(image);
        std::vector<unsigned char> row(rows.RowBytes());
        for (std::int32_t y = 0; y < rows.height; ++y) {
            PngSamples(rows, y, row.data());
            raw.push_back(0);
            raw.insert(raw.end(), row.begin(), row.end());
        }
        z_stream z{};
        ASSERT_EQ(deflateInit2(&z, 4, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
        std::vector<unsigned char> stream(deflateBound(&z, raw.size()));
        z.next_in = raw.data();
        z.avail_in = static_cast<uInt>(raw.size());
        z.next_out = stream.data();
        z.avail_out = static_cast<uInt>(stream.size());
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        stream.resize(z.total_out);
        deflateEnd(&z);
        ASSERT_GT(stream.size(), std::size_t{65536});

        // Signature and IHDR as written, then the chunks.
        std::vector<unsigned char> expected(file.begin(), file.begin() + 8 + 25);
        for (std::size_t at = 0; at < stream.size(); at += 65536) {
            const std::size_t length = std::min<std::size_t>(65536, stream.size() - at);
            const unsigned char head[8] = {static_cast<unsigned char>(length >> 24),
                                           static_cast<unsigned char>(length >> 16),
                                           static_cast<unsigned char>(length >> 8),
                                           static_cast<unsigned char>(length),
                                           'I',
                                           'D',
                                           'A',
                                           'T'};
            uLong crc = crc32(crc32(0, Z_NULL, 0), head + 4, 4);
            crc = crc32(crc, stream.data() + at, static_cast<uInt>(length));
            expected.insert(expected.end(), head, head + 8);
            expected.insert(expected.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                            stream.begin() + static_cast<std::ptrdiff_t>(at + length));
            for (int k = 0; k < 4; ++k)
                expected.push_back(static_cast<unsigned char>(crc >> (24 - 8 * k)));
        }
        expected.insert(expected.end(), file.end() - 12, file.end());  // IEND
        EXPECT_TRUE(file == expected) << file.size() << " bytes against " << expected.size();
        EXPECT_EQ(IdatChunks(file), 2);
    }
}

// That the files above decode proves their CRCs only if the decoder checks them: a flipped bit
// in each chunk's CRC must make it refuse the file.
TEST(PngZlibEncoderTest, DecoderChecksEveryChunksCrc) {
    ArgbImage image = MakeImage(4, 4, false);
    std::vector<unsigned char> file;
    std::string error;
    ASSERT_TRUE(EncodeWithZlib(image, &file, &error)) << error;
    ASSERT_TRUE(Decode(file).ok);
    ASSERT_EQ(IdatChunks(file), 1);
    // Signature 8 bytes, IHDR 12 + 13, then one IDAT, then IEND 12: each CRC ends its chunk.
    struct Row {
        const char* what;
        std::size_t at;
    } rows[] = {
        {"IHDR", 8 + 12 + 13 - 1},
        {"IDAT", file.size() - 12 - 1},
        {"IEND", file.size() - 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<unsigned char> damaged = file;
        damaged[r.at] ^= 1;
        EXPECT_FALSE(Decode(damaged).ok);
    }
}

// A sink that refuses (a full disk) stops the encoding at once, and its reason is the one given.
TEST(PngZlibEncoderTest, StopsAtTheWriteThatFails) {
    ArgbImage image = MakeImage(300, 300, true);
    for (std::size_t i = 0; i < image.bytes.size(); ++i) {
        image.bytes[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    }
    std::vector<unsigned char> whole;
    std::string error;
    ASSERT_TRUE(EncodeWithZlib(image, &whole, &error)) << error;
    // Refused: the signature, IHDR's CRC, the first IDAT's data, the last byte of IEND.
    for (const std::size_t limit :
         {std::size_t{0}, std::size_t{30}, std::size_t{50}, whole.size() - 1}) {
        SCOPED_TRACE("room for " + std::to_string(limit) + " bytes");
        std::size_t taken = 0;
        int calls_after_refusal = 0;
        bool refused = false;
        error.clear();
        const bool ok = EncodePngWithZlib(
            RowsOf(image), kPngFileCompression, 1,
            [&](const unsigned char*, std::size_t size, std::string* why) {
                if (refused) ++calls_after_refusal;
                if (taken + size > limit) {
                    refused = true;
                    *why = "cannot write 'x.png': No space left on device";
                    return false;
                }
                taken += size;
                return true;
            },
            &error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, "cannot write 'x.png': No space left on device");
        EXPECT_EQ(calls_after_refusal, 0);
    }
}

TEST(PngZlibEncoderTest, RefusesAnEmptyImage) {
    for (const auto& [w, h] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{-1, 1}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        ArgbImage image;
        image.width = w;
        image.height = h;
        std::vector<unsigned char> file;
        std::string error;
        EXPECT_FALSE(EncodeWithZlib(image, &file, &error));
        EXPECT_NE(error.find("at least 1"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace zv::tools
