// PNG files compressed in bands on threads: the same bytes on 1, 2 and 8 threads, whether the
// rows come whole or in parts that cut across the bands, with their memory kept for the writer
// or not; a stream that inflates to the image's rows (zlib checks the Adler-32 combined from the
// bands'); a sink that refuses midway stops the threads and the encoding with its reason; a
// file given up midway leaves nothing; the build's file writer writes these bytes. ThreadSanitizer
// runs these (label `threads`).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imageio/output_file.h"
#include "imageio/png_compression.h"
#include "imageio/png_writer.h"
#include "imageio/png_zlib_encoder.h"
#include "support/fresh_dir.h"

namespace zv::tools {
namespace {

struct Shape {
    const char* what;
    std::int32_t width, height;
    bool deep;
    bool noise;  // else bands of one colour a few pixels wide, as a palette makes them
};

const Shape kShapes[] = {
    {"13 x 11, one band", 13, 11, false, false},
    {"640 x 1000, 8 bits: 10 bands of 102 rows, the last of 82", 640, 1000, false, false},
    {"257 x 700, 16 bits: 6 bands of 127 rows, the last of 65", 257, 700, true, false},
    {"noise 301 x 1736, 8 bits: 8 whole bands", 301, 1736, false, true},
    {"noise 9000 x 40, 16 bits: bands of 3 rows, each longer than an IDAT chunk", 9000, 40, true,
     true},
    {"1 x 70000, 8 bits: 2 bands", 1, 70000, false, false},
};

ArgbImage MakeImage(const Shape& s) {
    ArgbImage image;
    image.width = s.width;
    image.height = s.height;
    image.deep = s.deep;
    image.bytes.assign(static_cast<std::size_t>(s.width) * s.height * 4 * (s.deep ? 2 : 1), 0);
    std::uint32_t state = 99;
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.width) * s.height; ++i) {
        const std::size_t x = i % static_cast<std::size_t>(s.width);
        const std::size_t y = i / static_cast<std::size_t>(s.width);
        for (int c = 0; c < 4; ++c) {
            state = state * 1103515245u + 12345u;
            const auto band =
                static_cast<std::uint16_t>(((x + y) / 5 * 37 + static_cast<std::size_t>(c) * 91));
            const std::uint16_t v = s.noise ? static_cast<std::uint16_t>(state >> 16) : band;
            image.Set(i, c, s.deep ? static_cast<std::uint16_t>(v % 32769) : v & 0xFF);
        }
    }
    return image;
}

PngByteSink Into(std::vector<unsigned char>* file) {
    return [file](const unsigned char* data, std::size_t size, std::string*) {
        file->insert(file->end(), data, data + size);
        return true;
    };
}

// How the rows reach the writer.
enum class Given { Whole, PartsCopied, PartsKept };

// The file of the image on `threads` threads. Parts: 1, 7, 50 and 130 rows in turn, so that
// they start and end inside bands and across them.
std::vector<unsigned char> Encode(const ArgbImage& image, int threads, Given given,
                                  const PngCompression& settings = kPngFileCompression) {
    std::vector<unsigned char> file;
    std::string error;
    if (given == Given::Whole) {
        EXPECT_TRUE(EncodePngWithZlib(RowsOf(image), settings, threads, Into(&file), &error))
            << error;
        return file;
    }
    const auto kept = std::make_shared<const ArgbImage>(image);
    const auto writer = StartPngWithZlib(ImageShape(image), settings, threads, Into(&file), &error);
    EXPECT_NE(writer, nullptr) << error;
    if (writer == nullptr) return file;
    const std::int32_t parts[] = {1, 7, 50, 130};
    for (std::int32_t top = 0, k = 0; top < image.height; ++k) {
        ImageRows rows = RowsOf(*kept);
        rows.top = rows.Row(top);
        rows.height = std::min(parts[k % 4], image.height - top);
        top += rows.height;
        const bool ok = given == Given::PartsKept ? writer->Append(rows, kept, &error)
                                                  : writer->Append(rows, &error);
        EXPECT_TRUE(ok) << error;
    }
    EXPECT_TRUE(writer->Finish(&error)) << error;
    // Finished, the writer holds none of the rows' memory.
    EXPECT_EQ(kept.use_count(), 1);
    return file;
}

// The file's IDAT data inflated (zlib checks its Adler-32), or empty when zlib refuses it.
std::vector<unsigned char> Inflate(const std::vector<unsigned char>& file) {
    std::vector<unsigned char> stream;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = std::size_t{file[at]} << 24 | std::size_t{file[at + 1]} << 16 |
                                   std::size_t{file[at + 2]} << 8 | file[at + 3];
        if (std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        file.begin() + static_cast<std::ptrdiff_t>(at + 8)) == "IDAT") {
            stream.insert(stream.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        at += 12 + length;
    }
    std::vector<unsigned char> rows(std::size_t{1} << 20);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = stream.data();
    z.avail_in = static_cast<uInt>(stream.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.total_out == rows.size()) rows.resize(rows.size() * 2);
        z.next_out = rows.data() + z.total_out;
        z.avail_out = static_cast<uInt>(rows.size() - z.total_out);
        status = inflate(&z, Z_NO_FLUSH);
    }
    rows.resize(z.total_out);
    const bool whole = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? rows : std::vector<unsigned char>{};
}

// The rows as a PNG stores them unfiltered: a 0 and the samples each.
std::vector<unsigned char> StoredRows(const ArgbImage& image) {
    const ImageRows rows = RowsOf(image);
    std::vector<unsigned char> stored;
    std::vector<unsigned char> row(rows.RowBytes());
    for (std::int32_t y = 0; y < rows.height; ++y) {
        PngSamples(rows, y, row.data());
        stored.push_back(0);
        stored.insert(stored.end(), row.begin(), row.end());
    }
    return stored;
}

TEST(PngBands, TheSameBytesOnAnyThreadsHoweverTheRowsCome) {
    for (const Shape& s : kShapes) {
        const ArgbImage image = MakeImage(s);
        const std::vector<unsigned char> one = Encode(image, 1, Given::Whole);
        {
            SCOPED_TRACE(s.what);
            EXPECT_TRUE(Inflate(one) == StoredRows(image)) << "the stream is not the rows";
        }
        for (const int threads : {1, 2, 8}) {
            for (const Given given : {Given::Whole, Given::PartsCopied, Given::PartsKept}) {
                SCOPED_TRACE(std::string(s.what) + ", " + std::to_string(threads) +
                             " threads, given " + std::to_string(static_cast<int>(given)));
                const std::vector<unsigned char> file = Encode(image, threads, given);
                EXPECT_TRUE(file == one) << file.size() << " bytes against " << one.size();
            }
        }
    }
}

// A band is the rows that fit its size, however wide the image; never none.
TEST(PngBands, BandRowsHangOnTheRowSizeOnly) {
    struct Row {
        std::size_t row_bytes;
        std::int32_t rows;
    } rows[] = {
        {1 + 1920 * 4, 34},
        {1 + 1920 * 8, 17},
        {kPngFileCompression.band_bytes, 1},
        {kPngFileCompression.band_bytes + 1, 1},
        {std::size_t{1} << 40, 1},
        {5, static_cast<std::int32_t>(kPngFileCompression.band_bytes / 5)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PngBandRows(kPngFileCompression, r.row_bytes), r.rows) << r.row_bytes;
}

// Where each row of settings cuts an image: the files' bands by their bytes, the same on any
// threads; the page's a band a thread, none lower than its least rows, the image's height
// shared out (bands of unequal heights where it does not divide).
TEST(PngBands, PlansCutTheImageAsTheirSettingsSay) {
    struct Row {
        const char* what;
        const PngCompression& settings;
        ImageShape shape;
        int threads;
        std::int32_t count, second_top, last_top;  // Top(1) and Top(count - 1)
    } rows[] = {
        {"files, default frame", kPngFileCompression, {1920, 1080, false}, 8, 32, 34, 1054},
        {"files, default frame, 1 thread",
         kPngFileCompression,
         {1920, 1080, false},
         1,
         32,
         34,
         1054},
        {"files, 16 bits", kPngFileCompression, {1920, 1080, true}, 15, 64, 17, 1071},
        {"files, one band", kPngFileCompression, {13, 11, false}, 8, 1, 11, 0},
        {"files, a column", kPngFileCompression, {1, 70000, false}, 2, 2, 52428, 52428},
        {"page, default frame", kPngPageCompression, {1920, 1080, false}, 8, 8, 135, 945},
        {"page, 1 thread", kPngPageCompression, {1920, 1080, false}, 1, 1, 1080, 0},
        {"page, 1 x 1", kPngPageCompression, {1, 1, false}, 4, 1, 1, 0},
        {"page, too low for two bands", kPngPageCompression, {7, 63, false}, 8, 1, 63, 0},
        {"page, two bands of 32", kPngPageCompression, {5, 64, false}, 15, 2, 32, 32},
        {"page, unequal bands", kPngPageCompression, {64, 100, false}, 3, 3, 33, 66},
        {"page, more threads than bands", kPngPageCompression, {301, 257, false}, 15, 8, 32, 224},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const PngBandPlan plan = PlanPngBands(r.settings, r.shape, r.threads);
        ASSERT_EQ(plan.count, r.count);
        EXPECT_EQ(plan.Top(0), 0);
        EXPECT_EQ(plan.Top(1), r.second_top);
        EXPECT_EQ(plan.Top(plan.count - 1), r.last_top);
        EXPECT_EQ(plan.Top(plan.count), r.shape.height);
        for (std::int32_t k = 0; k < plan.count; ++k) {
            const std::int32_t rows_in_band = plan.Top(k + 1) - plan.Top(k);
            EXPECT_GE(rows_in_band, 1) << "band " << k;
            if (r.settings.bands == PngBandSizing::SplitByThreads && plan.count > 1) {
                EXPECT_GE(rows_in_band, r.settings.least_band_rows) << "band " << k;
            }
        }
    }
}

// PNG's Sub filter undone over the inflated rows of an 8-bit RGBA image: each byte plus the one
// four before it, the filter byte checked to be Sub's. Empty when a row is not filtered so.
std::vector<unsigned char> UndoSub(const std::vector<unsigned char>& stored, std::int32_t width) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> samples;
    for (std::size_t at = 0; at + 1 + row <= stored.size(); at += 1 + row) {
        if (stored[at] != 1) return {};
        for (std::size_t i = 0; i < row; ++i) {
            const unsigned char left = i < 4 ? 0 : samples[samples.size() - 4];
            samples.push_back(static_cast<unsigned char>(stored[at + 1 + i] + left));
        }
    }
    return samples;
}

// The page's PNG holds the frame's pixels for every cut into bands (one band, bands of unequal
// heights, more threads than bands), and widths that leave the filter's eight-byte steps a
// remainder of every size; the rows given in parts make the same bytes as given whole.
TEST(PngBands, PagePngHoldsTheFramesPixelsForEveryCut) {
    struct Case {
        std::int32_t width, height;
        int threads;
    };
    const Case cases[] = {{1, 1, 4},    {2, 40, 2},    {3, 65, 2}, {7, 33, 1},
                          {64, 100, 3}, {301, 257, 8}, {5, 64, 15}};
    std::uint32_t seed = 12345;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " on " +
                     std::to_string(c.threads));
        ArgbImage image;
        image.width = c.width;
        image.height = c.height;
        image.bytes.resize(static_cast<std::size_t>(c.width) * c.height * 4);
        // Runs of equal pixels and noise, as frames have both.
        for (std::size_t i = 0; i < image.bytes.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            image.bytes[i] = (i / 64) % 2 ? static_cast<unsigned char>(seed >> 24)
                                          : static_cast<unsigned char>(i / 4096);
        }
        std::vector<unsigned char> expected;
        for (std::size_t i = 0; i < image.bytes.size(); i += 4) {
            for (const int k : {1, 2, 3, 0}) expected.push_back(image.bytes[i + k]);
        }
        const std::vector<unsigned char> png =
            Encode(image, c.threads, Given::Whole, kPngPageCompression);
        EXPECT_TRUE(UndoSub(Inflate(png), c.width) == expected);
        for (const Given given : {Given::PartsCopied, Given::PartsKept}) {
            EXPECT_TRUE(Encode(image, c.threads, given, kPngPageCompression) == png);
        }
    }
}

// Settings that zlib or PNG cannot take are refused with a reason, before any byte is written.
TEST(PngBands, RefusesSettingsOutOfRange) {
    const auto with = [](auto change) {
        PngCompression c = kPngFileCompression;
        change(c);
        return c;
    };
    PngCompression page_without_least = kPngPageCompression;
    page_without_least.least_band_rows = 0;
    const PngCompression rows[] = {
        with([](PngCompression& c) { c.level = 10; }),
        with([](PngCompression& c) { c.level = Z_DEFAULT_COMPRESSION; }),
        with([](PngCompression& c) { c.strategy = Z_FIXED + 1; }),
        with([](PngCompression& c) { c.filter = static_cast<PngFilter>(2); }),
        with([](PngCompression& c) { c.idat_bytes = 0; }),
        with([](PngCompression& c) { c.idat_bytes = std::size_t{1} << 31; }),
        with([](PngCompression& c) { c.band_bytes = 0; }),
        page_without_least,
    };
    for (const PngCompression& settings : rows) {
        std::vector<unsigned char> file;
        std::string error;
        EXPECT_EQ(StartPngWithZlib(ImageShape{4, 4, false}, settings, 2, Into(&file), &error),
                  nullptr);
        EXPECT_EQ(error, "the PNG encoder was given settings out of range");
        EXPECT_TRUE(file.empty());
    }
}

// A sink that refuses (a full disk) stops the encoding at the write that failed, whichever
// thread made it: no write after it, and its reason is the one given.
TEST(PngBands, StopsAtTheWriteThatFails) {
    const ArgbImage image = MakeImage({"noise", 640, 1000, false, true});
    const std::vector<unsigned char> whole = Encode(image, 1, Given::Whole);
    for (const std::size_t limit : {std::size_t{0}, std::size_t{40}, std::size_t{70000},
                                    whole.size() / 2, whole.size() - 13, whole.size() - 1}) {
        for (const Given given : {Given::Whole, Given::PartsCopied}) {
            SCOPED_TRACE("room for " + std::to_string(limit) + " bytes");
            std::size_t taken = 0;
            std::atomic<int> calls_after_refusal{0};
            bool refused = false;
            const PngByteSink sink = [&](const unsigned char*, std::size_t size, std::string* why) {
                if (refused) ++calls_after_refusal;
                if (taken + size > limit) {
                    refused = true;
                    *why = "cannot write 'x.png': No space left on device";
                    return false;
                }
                taken += size;
                return true;
            };
            std::string error;
            bool ok = false;
            if (given == Given::Whole) {
                ok = EncodePngWithZlib(RowsOf(image), kPngFileCompression, 4, sink, &error);
            } else if (const auto writer = StartPngWithZlib(ImageShape{640, 1000, false},
                                                            kPngFileCompression, 4, sink, &error)) {
                ok = true;
                for (std::int32_t top = 0; ok && top < 1000; top += 10) {
                    ImageRows rows = RowsOf(image);
                    rows.top = rows.Row(top);
                    rows.height = 10;
                    ok = writer->Append(rows, &error);
                }
                ok = ok && writer->Finish(&error);
            }
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, "cannot write 'x.png': No space left on device");
            EXPECT_EQ(calls_after_refusal, 0);
        }
    }
}

class PngBandsInFiles : public test::FreshDirTest {};

// The build's file writer (libpng's build and the Windows one alike) writes this encoder's bytes
// on one thread: the Linux and the Windows build write the same files.
TEST_F(PngBandsInFiles, TheFileWriterWritesTheEncodersBytes) {
    for (const Shape& s : {kShapes[1], kShapes[2]}) {
        SCOPED_TRACE(s.what);
        const ArgbImage image = MakeImage(s);
        const std::string path = (dir_ / "f.png").string();
        std::string error;
        ASSERT_TRUE(WritePng(path, image, &error)) << error;
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        EXPECT_TRUE(file == Encode(image, 1, Given::Whole));
    }
}

// A file whose writer is given up while its bands compress (the command failed, or stopped)
// is never made, and nothing of it stays in the directory.
TEST_F(PngBandsInFiles, AFileGivenUpMidwayLeavesNothing) {
    const ArgbImage image = MakeImage({"noise", 640, 1000, false, true});
    for (const std::int32_t rows_in : {0, 1, 300, 999}) {
        SCOPED_TRACE(std::to_string(rows_in) + " rows in");
        {
            OutputFile file;
            std::string error;
            ASSERT_TRUE(file.Open((dir_ / "f.png").string(), &error)) << error;
            const auto writer = StartPngWithZlib(
                ImageShape{640, 1000, false}, kPngFileCompression, 8,
                [&file](const unsigned char* data, std::size_t size, std::string* why) {
                    return file.Write(data, size, why);
                },
                &error);
            ASSERT_NE(writer, nullptr) << error;
            ImageRows rows = RowsOf(image);
            rows.height = rows_in;
            ASSERT_TRUE(writer->Append(rows, &error)) << error;
            if (rows_in == 999) {
                // Rows that are not the next ones give the writer up at once.
                EXPECT_FALSE(writer->Append(RowsOf(image), &error));
                EXPECT_FALSE(writer->Finish(&error));
            }
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir_));
    }
}

}  // namespace
}  // namespace zv::tools
