// `--layer` under hostile files: every colour type, bit depth, tRNS form and interlacing read
// as the file holds it; a PNG bomb (a tiny file whose picture is huge) read in little memory;
// headers beyond the limits, damaged and unreadable files refused with status 2 and the file's
// name, before any output is written.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <functional>

#include "command_runner.h"
#include "sim/worlds.h"
#include "cli/png_reader.h"
#include "session/render_session.h"

namespace {

using zv::test::CommandResult;
using zv::test::Limits;
using zv::test::RunZelvane;

// A PNG the test writes with libpng: rows as the file stores them (packed samples).
struct PngSpec {
    png_uint_32 width = 1;
    png_uint_32 height = 1;
    int bit_depth = 8;
    int color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    bool interlaced = false;
    std::vector<png_byte> trans_alpha;  // palette images: tRNS alpha of the first entries
    bool trans_color = false;           // gray and RGB images: tRNS colour
    png_color_16 trans{};
    int level = 6;  // zlib compression level
    // Row y's bytes, packed as the file holds them.
    std::function<std::vector<png_byte>(png_uint_32 y)> row;
};

PngSpec Spec(png_uint_32 width, png_uint_32 height, int bit_depth, int color_type) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bit_depth = bit_depth;
    spec.color_type = color_type;
    return spec;
}

bool WritePng(const std::string& path, const PngSpec& spec) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::vector<png_byte>> rows(spec.height);
    std::vector<png_bytep> pointers(spec.height);
    if (spec.interlaced) {
        for (png_uint_32 y = 0; y < spec.height; ++y) {
            rows[y] = spec.row(y);
            pointers[y] = rows[y].data();
        }
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, spec.level);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.color_type,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256] = {};
    if (spec.color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 256 >> (8 - spec.bit_depth));
    if (!spec.trans_alpha.empty() || spec.trans_color) {
        png_color_16 trans = spec.trans;
        png_set_tRNS(png, info, spec.trans_alpha.empty() ? nullptr : spec.trans_alpha.data(),
                     static_cast<int>(spec.trans_alpha.size()),
                     spec.trans_color ? &trans : nullptr);
    }
    png_write_info(png, info);
    if (spec.interlaced) {
        png_write_image(png, pointers.data());
    } else {
        for (png_uint_32 y = 0; y < spec.height; ++y) {
            std::vector<png_byte> row = spec.row(y);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// A file of the signature, an IHDR chunk claiming width x height, with `data` bytes of zeros
// compressed into an IDAT chunk when data is not 0, and IEND: a few kilobytes at most.
std::string Claim(png_uint_32 width, png_uint_32 height, int bit_depth, int color_type,
                  uLong data) {
    const auto chunk = [](const char* type, const std::string& data) {
        std::string c;
        for (const std::uint32_t v : {static_cast<std::uint32_t>(data.size())}) {
            for (int s = 24; s >= 0; s -= 8) c += static_cast<char>(v >> s);
        }
        const std::string body = std::string(type, 4) + data;
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        c += body;
        for (int s = 24; s >= 0; s -= 8) c += static_cast<char>(crc >> s);
        return c;
    };
    std::string ihdr;
    for (const std::uint32_t v : {width, height}) {
        for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>(v >> s);
    }
    ihdr += static_cast<char>(bit_depth);
    ihdr += static_cast<char>(color_type);
    ihdr += std::string(3, '\0');
    std::string idat;
    if (data != 0) {
        const std::vector<Bytef> zeros(data, 0);
        std::vector<Bytef> packed(compressBound(data));
        uLongf size = packed.size();
        compress2(packed.data(), &size, zeros.data(), data, 9);
        idat = chunk("IDAT", std::string(packed.begin(), packed.begin() + size));
    }
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + idat + chunk("IEND", "");
}

class LayerPngTest : public zv::test::CommandDir {
protected:
    // Renders with the layer from `png` at width x height and the depth, into an .argb file;
    // the alpha of every pixel, row by row, or empty when the command fails.
    std::vector<std::uint32_t> LayerAlpha(const std::string& png, const std::string& size,
                                          int depth, const Limits& limits = {}) {
        const std::string out = Path("out.argb");
        const CommandResult r = RunZelvane({"render", "--quiet", "--size", size, "--depth",
                                            std::to_string(depth), "--layer", png, "-o", out},
                                           limits);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string bytes = zv::test::ReadText(out);
        std::vector<std::uint32_t> alpha;
        const std::size_t pixel = depth == 16 ? 8 : 4;
        for (std::size_t i = 0; i + pixel <= bytes.size(); i += pixel) {
            const auto lo = static_cast<unsigned char>(bytes[i]);
            const auto hi = static_cast<unsigned char>(bytes[i + 1]);
            alpha.push_back(depth == 16 ? lo | hi << 8 : lo);
        }
        std::filesystem::remove(out);
        return alpha;
    }
};

TEST_F(LayerPngTest, EveryFormReadAsTheFileHoldsIt) {
    struct Case {
        const char* name;
        PngSpec spec;
        std::vector<std::uint32_t> alpha8, alpha16;  // layer alpha at depth 8 and 16
    };
    const auto bytes = [](std::vector<png_byte> b) { return [b](png_uint_32) { return b; }; };
    PngSpec rgba8 = Spec(4, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    rgba8.row = bytes({9, 9, 9, 0, 9, 9, 9, 128, 9, 9, 9, 255, 9, 9, 9, 7});
    PngSpec ga16 = Spec(4, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA);
    ga16.row = bytes({0, 1, 0, 0, 0, 1, 0x80, 0, 0, 1, 0xFF, 0xFF, 0, 1, 0x01, 0x01});
    PngSpec palette2 = Spec(4, 1, 2, PNG_COLOR_TYPE_PALETTE);
    palette2.trans_alpha = {0, 100};
    palette2.row = bytes({0b00'01'10'11});  // entries 0, 1, 2, 3
    PngSpec gray4 = Spec(4, 1, 4, PNG_COLOR_TYPE_GRAY);
    gray4.trans_color = true;
    gray4.trans.gray = 5;
    gray4.row = bytes({0x54, 0xF5});  // 5, 4, 15, 5
    PngSpec rgb16 = Spec(2, 1, 16, PNG_COLOR_TYPE_RGB);
    rgb16.trans_color = true;
    rgb16.trans.red = 1;
    rgb16.trans.green = 2;
    rgb16.trans.blue = 3;
    rgb16.row = bytes({0, 1, 0, 2, 0, 3, 0, 1, 0, 2, 0, 4});
    PngSpec gray1 = Spec(8, 1, 1, PNG_COLOR_TYPE_GRAY);
    gray1.row = bytes({0x5A});
    const Case cases[] = {
        {"RGBA 8", rgba8, {0, 128, 255, 7}, {0, 16448, 32768, 900}},
        {"gray and alpha 16", ga16, {0, 128, 255, 1}, {0, 16384, 32768, 129}},
        {"palette 2-bit, tRNS of two entries", palette2, {0, 100, 255, 255}, {}},
        {"gray 4-bit, tRNS gray", gray4, {0, 255, 255, 0}, {}},
        {"RGB 16, tRNS colour", rgb16, {0, 255}, {}},
        {"gray 1-bit, no alpha", gray1, std::vector<std::uint32_t>(8, 255), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WritePng(Path("layer.png"), c.spec));
        const std::string size = std::to_string(c.spec.width) + "x1";
        EXPECT_EQ(LayerAlpha(Path("layer.png"), size, 8), c.alpha8);
        if (!c.alpha16.empty()) {
            EXPECT_EQ(LayerAlpha(Path("layer.png"), size, 16), c.alpha16);
        }
    }
}

TEST_F(LayerPngTest, InterlacedAndPlainFilesScaleAlike) {
    // 9 x 9, so that each of the seven passes holds pixels; every pixel's alpha differs.
    const auto alpha = [](png_uint_32 x, png_uint_32 y) { return (x * 29 + y * 13 + 1) % 256; };
    PngSpec spec = Spec(9, 9, 8, PNG_COLOR_TYPE_GRAY_ALPHA);
    spec.row = [&](png_uint_32 y) {
        std::vector<png_byte> row;
        for (png_uint_32 x = 0; x < 9; ++x) {
            row.push_back(static_cast<png_byte>(x));
            row.push_back(static_cast<png_byte>(alpha(x, y)));
        }
        return row;
    };
    // The layer at the file's size, and at 4 x 3: file columns 0, 2, 4, 6 and rows 0, 3, 6.
    std::vector<std::uint32_t> whole, scaled;
    for (png_uint_32 y = 0; y < 9; ++y) {
        for (png_uint_32 x = 0; x < 9; ++x) whole.push_back(alpha(x, y));
    }
    for (const png_uint_32 y : {0u, 3u, 6u}) {
        for (const png_uint_32 x : {0u, 2u, 4u, 6u}) scaled.push_back(alpha(x, y));
    }
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "plain");
        spec.interlaced = interlaced;
        ASSERT_TRUE(WritePng(Path("layer.png"), spec));
        EXPECT_EQ(LayerAlpha(Path("layer.png"), "9x9", 8), whole);
        EXPECT_EQ(LayerAlpha(Path("layer.png"), "4x3", 8), scaled);
    }
}

TEST_F(LayerPngTest, NewFrameImagesReadTheFileAgain) {
    // A session keeps no copy of the picture: when the frame geometry changes, the layer is
    // filled from the file again, at the new size and depth.
    PngSpec spec = Spec(4, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA);
    spec.row = [](png_uint_32) { return std::vector<png_byte>{0, 0, 0, 64, 0, 128, 0, 255}; };
    ASSERT_TRUE(WritePng(Path("layer.png"), spec));
    zv::tools::RenderOptions o;
    o.width = 4;
    o.height = 1;
    auto png = std::make_unique<zv::tools::LayerPng>();
    std::string error;
    ASSERT_TRUE(png->Open(Path("layer.png"), &error)) << error;
    zv::tools::RenderSession session;
    ASSERT_TRUE(session.Open(ZELVANE_MODULE_PATH, o, std::move(png), &error)) << error;
    const auto alpha = [&session](std::int32_t x) -> std::uint32_t {
        const World& layer = session.Host().Param(0).u.layer;
        if (zv::sim::IsDeepWorld(layer)) return zv::sim::PixelOf<Pixel16>(layer, x, 0)->alpha;
        return zv::sim::PixelOf<Pixel8>(layer, x, 0)->alpha;
    };
    EXPECT_EQ(alpha(0), 0u);
    EXPECT_EQ(alpha(1), 64u);
    EXPECT_EQ(alpha(3), 255u);
    // Half the size at 16 bits: file columns 0 and 2, alpha 0 and 128 * 257 as 16-bit values.
    ASSERT_TRUE(session.SetFrameGeometry(Rational{1, 2}, true, &error)) << error;
    EXPECT_EQ(alpha(0), 0u);
    EXPECT_EQ(alpha(1), 16448u);
    std::filesystem::remove(Path("layer.png"));
    ASSERT_FALSE(session.SetFrameGeometry(Rational{1, 1}, false, &error));
    EXPECT_NE(error.find("layer.png"), std::string::npos) << error;
}

TEST_F(LayerPngTest, BombIsReadInLittleMemory) {
    // 20000 x 20000 one-bit gray, a few dozen kilobytes of file: 400 million pixels, 3.2 GB as
    // 16-bit RGBA. The left half is 0, the tRNS gray, so clear; the right half opaque.
    PngSpec bomb = Spec(20000, 20000, 1, PNG_COLOR_TYPE_GRAY);
    bomb.trans_color = true;
    bomb.trans.gray = 0;
    bomb.level = 9;
    std::vector<png_byte> row(2500, 0);
    std::fill(row.begin() + 1250, row.end(), 0xFF);
    bomb.row = [&row](png_uint_32) { return row; };
    ASSERT_TRUE(WritePng(Path("bomb.png"), bomb));
    EXPECT_LT(std::filesystem::file_size(Path("bomb.png")), 200'000u);

    const Limits limits{.address_space = zv::test::AddressLimit(200'000'000)};
    const std::vector<std::uint32_t> alpha = LayerAlpha(Path("bomb.png"), "64x64", 8, limits);
    ASSERT_EQ(alpha.size(), 64u * 64);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        ASSERT_EQ(alpha[i], i % 64 < 32 ? 0u : 255u) << "pixel " << i % 64 << "," << i / 64;
    }
}

TEST_F(LayerPngTest, BadFilesAreRefusedWithTheirName) {
    PngSpec small = Spec(16, 16, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    small.row = [](png_uint_32) { return std::vector<png_byte>(64, 200); };
    ASSERT_TRUE(WritePng(Path("whole.png"), small));
    const std::string whole = zv::test::ReadText(Path("whole.png"));
    WriteText("half.png", whole.substr(0, whole.size() / 2));
    WriteText("huge.png", Claim(100000, 100000, 16, PNG_COLOR_TYPE_RGB_ALPHA, 1 << 20));
    WriteText("square.png", Claim(65535, 65535, 1, PNG_COLOR_TYPE_GRAY, 1 << 20));  // > 2^30 pixels
    WriteText("short.png", Claim(30000, 30000, 8, PNG_COLOR_TYPE_GRAY, 1 << 20));   // rows missing
    WriteText("empty.png", Claim(30000, 30000, 8, PNG_COLOR_TYPE_GRAY, 0));         // no IDAT
    WriteText("text.png", "not a picture\n");
    std::filesystem::create_directory(Path("dir.png"));
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"half.png", "the file ends early"},
        {"huge.png", "100000x100000 pixels"},
        {"square.png", "65535x65535 pixels"},
        {"short.png", "Not enough image data"},
        {"empty.png", "IEND"},
        {"text.png", "not a PNG file"},
        {"dir.png", "directory"},
        {"missing.png", "No such file or directory"},
    };
    const std::size_t entries = Entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (const char* command : {"render", "interact"}) {
            SCOPED_TRACE(command);
            std::vector<std::string> args = {command,   "--quiet",    "--size", "64x64",
                                             "--layer", Path(c.file), "-o",     Path("out.png")};
            if (std::strcmp(command, "interact") == 0) {
                args.insert(args.end(), {"--script", "/dev/null"});
            }
            const CommandResult r = RunZelvane(args);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(zv::test::Lines(r.err), 1u) << r.err;
            EXPECT_NE(r.err.find("'" + Path(c.file) + "'"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(Entries(), entries) << "nothing is written";
}

}  // namespace
