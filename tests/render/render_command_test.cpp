// `zelvane render` as a user runs it: files in both formats and depths, known pixels of the
// default view and of the cross-hair, the layer from a PNG, and failures that leave no file.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the tool through the shell and returns its exit status. The tool's path is quoted but args
// is not, so the shell splits args at blanks and a file name passed in it must contain none.
int Zelvane(const std::string& args) {
    const std::string command =
        std::string("\"") + ZELVANE_TOOL_PATH + "\" render --quiet " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // A command ended by a signal has no exit status. It becomes -1, which matches no status the
    // tests expect, so a crash cannot pass as one of the expected failures.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives an empty vector instead of an error; the tests that assert
// the byte count report it there.
std::vector<unsigned char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Channels alpha, red, green, blue of pixel (x, y) of a raw .argb file.
struct Argb {
    std::vector<unsigned char> bytes;
    int width;
    bool deep;
    // Rows follow each other without header or padding, so width and deep must repeat what the
    // command line asked for. Channel 0 of (32, 18) in a 64 wide 16-bit image starts at byte ((18
    // * 64 + 32) * 4 + 0) * 2 = 9472. Nothing checks the range.
    std::uint32_t At(int x, int y, int channel) const {
        const std::size_t i =
            ((static_cast<std::size_t>(y) * width + x) * 4 + channel) * (deep ? 2 : 1);
        // 16-bit channels are stored low byte first: the bytes 0x00 0x80 give 32768.
        return deep ? bytes[i] | (bytes[i + 1] << 8) : bytes[i];
    }
};

// The samples of a PNG file exactly as stored, without any conversion.
struct PngSamples {
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    std::vector<std::uint32_t> samples;
};
// Returns false when the file cannot be opened or libpng reports an error; out is filled only
// after the whole image has been read.
bool ReadPngSamples(const std::string& path, PngSamples* out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a read error by jumping back to this point with a nonzero value, so it has to
    // be set before the first read call. This branch then frees the structures and closes the
    // file.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->bit_depth = png_get_bit_depth(png, info);
    out->color_type = png_get_color_type(png, info);
    // The rows belong to info and go away with it, so the samples are copied out before the
    // structures are destroyed.
    png_bytepp rows = png_get_rows(png, info);
    const std::size_t per_row = static_cast<std::size_t>(out->width) * png_get_channels(png, info);
    out->samples.clear();
    for (png_uint_32 y = 0; y < out->height; ++y) {
        for (std::size_t i = 0; i < per_row; ++i) {
            // PNG keeps 16-bit samples high byte first, the reverse of the .argb files.
            out->samples.push_back(out->bit_depth == 16 ? (rows[y][2 * i] << 8) | rows[y][2 * i + 1]
                                                        : rows[y][i]);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

class RenderCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test processes running side by side out of each other's
        // directory. Removing it first clears what an earlier process with the same id may have
        // left, so each test starts with an empty one.
        dir_ = fs::path(testing::TempDir()) /
               ("zelvane-render-" + std::to_string(getpid()) + "-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string File(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(RenderCommandTest, DefaultViewHasTheSetInsideBlack) {
    ASSERT_EQ(Zelvane("--size 64x36 -o " + File("f.argb")), 0);
    const Argb img{ReadFile(File("f.argb")), 64, false};
    ASSERT_EQ(img.bytes.size(), 64u * 36 * 4);
    // The centre column is the view's centre, -0.703 on the real axis: inside the set.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(img.At(32, 18, c), c == 0 ? 255u : 0u);
    EXPECT_NE(img.At(0, 0, 1) + img.At(0, 0, 2) + img.At(0, 0, 3), 0u);  // outside: coloured
}

TEST_F(RenderCommandTest, CrossHairAtTheCentre) {
    ASSERT_EQ(Zelvane("--size 64x36 --depth 16 --param overlay=on -o " + File("o.argb")), 0);
    const Argb img{ReadFile(File("o.argb")), 64, true};
    ASSERT_EQ(img.bytes.size(), 64u * 36 * 8);
    // White, one pixel up and left of the black cross at (32, 18).
    for (int d = -5; d <= 5; ++d) {
        // The white bars are column 31 from y = 12 to 22 and row 17 from x = 26 to 36, eleven
        // pixels each.
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(img.At(31, 17 + d, c), 32768u) << d;
            EXPECT_EQ(img.At(31 + d, 17, c), 32768u) << d;
        }
    }
    for (int c = 0; c < 4; ++c) EXPECT_EQ(img.At(32, 18, c), c == 0 ? 32768u : 0u);
}

// Both writers from one frame: PNG samples are the .argb channels, 16-bit ones rescaled.
TEST_F(RenderCommandTest, PngAndArgbHoldTheSameFrame) {
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "16-bit" : "8-bit");
        const std::string common = std::string("--size 24x10 --param transparency=on ") +
                                   "--param palette=grayscale " + (deep ? "--depth 16 " : "");
        // The two commands differ only in the file extension, so that alone selects the writer.
        ASSERT_EQ(Zelvane(common + "-o " + File("f.png")), 0);
        ASSERT_EQ(Zelvane(common + "-o " + File("f.argb")), 0);
        const Argb raw{ReadFile(File("f.argb")), 24, deep};

        PngSamples png;
        ASSERT_TRUE(ReadPngSamples(File("f.png"), &png));
        EXPECT_EQ(png.width, 24u);
        EXPECT_EQ(png.height, 10u);
        EXPECT_EQ(png.bit_depth, deep ? 16 : 8);
        EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_RGB_ALPHA);
        ASSERT_EQ(png.samples.size(), 24u * 10 * 4);
        bool seen_clear = false;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 24; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                const std::size_t i = (static_cast<std::size_t>(y) * 24 + x) * 4;
                // Without at least one transparent pixel the alpha comparison would only ever see
                // full values and prove little, hence the check after the loops.
                seen_clear = seen_clear || raw.At(x, y, 0) == 0;
                for (int c = 0; c < 4; ++c) {
                    // c = 0, 1, 2 reads channels 1, 2, 3 (red, green, blue), and c = 3 wraps to
                    // channel 0, alpha.
                    const std::uint32_t v = raw.At(x, y, (c + 1) % 4);  // RGBA from ARGB
                    // Maps 0..32768 to 0..65535, rounding to nearest: 16384 becomes 32768 and
                    // 32768 becomes 65535. The largest product still fits in 32 unsigned bits.
                    EXPECT_EQ(png.samples[i + c], deep ? (v * 65535 + 16384) / 32768 : v);
                }
            }
        }
        EXPECT_TRUE(seen_clear) << "the frame should hold transparent pixels";
    }
}

TEST_F(RenderCommandTest, DownsampledLayerAndPngAlpha) {
    // A 2 x 1 PNG, left pixel clear: scaled to the layer, the left half renders transparent.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    const unsigned char rgba[8] = {9, 9, 9, 0, 9, 9, 9, 255};
    // This call returns nonzero on success. The row stride of 0 means tightly packed rows.
    ASSERT_NE(png_image_write_to_file(&image, File("layer.png").c_str(), 0, rgba, 0, nullptr), 0);

    ASSERT_EQ(Zelvane("--size 16x8 --downsample 1/2 --layer " + File("layer.png") + " -o " +
                      File("f.argb")),
              0);
    // Half of 16 x 8 is 8 x 4, so the file is read with width 8, and the PNG's left pixel covers
    // columns 0 to 3.
    const Argb img{ReadFile(File("f.argb")), 8, false};
    ASSERT_EQ(img.bytes.size(), 8u * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(img.At(x, y, 0), x < 4 ? 0u : 255u) << x << "," << y;
            if (x < 4) {
                // The layer's clear pixel has colour 9, which must not show up in the output.
                EXPECT_EQ(img.At(x, y, 1) + img.At(x, y, 2) + img.At(x, y, 3), 0u);
            }
        }
    }
}

TEST_F(RenderCommandTest, FailuresLeaveNoFile) {
    struct Case {
        const char* args;
        int status;
    };
    const Case cases[] = {
        {"--module /nonexistent/Zelvane.so", 1},
        {"--layer /nonexistent/layer.png", 2},
        {"--param no_such_parameter=1", 2},
        {"--param overlay=maybe", 2},
        {"--size 0x10", 2},
        {"--depth 12", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Zelvane(std::string(c.args) + " -o " + File("f.png")), c.status);
        // Looks at the whole directory, so a partial file under another name counts too. The cases
        // share the directory, so a file left by one also fails those after it.
        EXPECT_TRUE(fs::is_empty(dir_));
    }
}

}  // namespace
