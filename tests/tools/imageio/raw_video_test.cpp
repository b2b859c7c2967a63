// Raw video frames from images: channel order, both depths, widths that are not a multiple of
// the pixels converted at a time, and rows that lie bottom-up.
#include "imageio/raw_video.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv::tools {
namespace {

// 3 x 2 pixels, alpha red green blue, one byte each.
const std::vector<unsigned char> kArgb8 = {
    0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33,
    0x40, 0x41, 0x42, 0x43, 0xFF, 0x00, 0x80, 0x7F, 0x00, 0xFF, 0xFE, 0x01,
};
const std::vector<unsigned char> kRgba8 = {
    0x11, 0x12, 0x13, 0x10, 0x21, 0x22, 0x23, 0x20, 0x31, 0x32, 0x33, 0x30,
    0x41, 0x42, 0x43, 0x40, 0x00, 0x80, 0x7F, 0xFF, 0xFF, 0xFE, 0x01, 0x00,
};

ImageRows Rows(const std::vector<unsigned char>& bytes, std::int32_t width, std::int32_t height,
               bool deep) {
    ImageRows rows;
    rows.width = width;
    rows.height = height;
    rows.deep = deep;
    rows.top = bytes.data();
    rows.stride = static_cast<std::ptrdiff_t>(rows.RowBytes());
    return rows;
}

TEST(RawVideo, EightBitPixelsMoveAlphaLast) {
    struct Case {
        const char* name;
        std::int32_t width, height;
    } cases[] = {
        {"3 x 2: two at a time and one", 3, 2}, {"6 x 1", 6, 1}, {"1 x 6", 1, 6}, {"2 x 3", 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageRows rows = Rows(kArgb8, c.width, c.height, false);
        EXPECT_EQ(RawVideoBytes(rows), 24u);
        std::vector<unsigned char> out;
        RawVideoFrame(rows, &out);
        EXPECT_EQ(out, kRgba8);
    }
}

TEST(RawVideo, RowsBottomUpComeOutTopFirst) {
    // The host's output image may lie bottom-up: row 0 last in memory, a negative stride.
    ImageRows rows = Rows(kArgb8, 3, 2, false);
    rows.top = kArgb8.data() + 12;
    rows.stride = -12;
    std::vector<unsigned char> out;
    RawVideoFrame(rows, &out);
    const std::vector<unsigned char> expected(kRgba8.begin() + 12, kRgba8.end());
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 12), expected);
    EXPECT_EQ(std::vector<unsigned char>(out.begin() + 12, out.end()),
              std::vector<unsigned char>(kRgba8.begin(), kRgba8.begin() + 12));
}

TEST(RawVideo, SixteenBitSamplesAreScaledLittleEndian) {
    // One pixel, channels 0 to 32768 (full): alpha 32768, red 0, green 16384, blue 1.
    const std::vector<unsigned char> argb16 = {0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x01, 0x00};
    std::vector<unsigned char> out;
    RawVideoFrame(Rows(argb16, 1, 1, true), &out);
    // 16384 of 32768 is 32768 of 65535 rounded (32767.5 up); 1 is 2.
    const std::vector<unsigned char> expected = {0x00, 0x00, 0x00, 0x80, 0x02, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace zv::tools
