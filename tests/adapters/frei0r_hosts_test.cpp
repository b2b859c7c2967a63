// The frei0r plug-in in real hosts: frames from FFmpeg's frei0r_src, melt and GStreamer's frei0r
// wrapper compared pixel for pixel with `zelvane render` of the same values, at a width that is a
// multiple of 16 and one that is not, and a clip from melt with a keyframed zoom. Each test is
// skipped, saying why, where its host tool is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_tools.h"
#include "support/fresh_dir.h"

namespace {

namespace fs = std::filesystem;
using zv::test::DifferingPixels;
using zv::test::HostEnvironment;
using zv::test::Installed;
using zv::test::Melt;
using zv::test::ReadFile;
using zv::test::Shell;

class HostTest : public zv::test::FreshDirTest {
protected:
    std::vector<unsigned char> ZelvaneRgba(int width, int height, const std::string& args) {
        return zv::test::ZelvaneRgba(dir_, width, height, args);
    }

    // One frame of FFmpeg's filter graph GRAPH (a frei0r_src, then any filters) as packed RGBA;
    // empty if FFmpeg fails.
    std::vector<unsigned char> FfmpegRgba(const std::string& graph) {
        const fs::path file = dir_ / "ffmpeg.rgba";
        fs::remove(file);
        const std::string ffmpeg =
            HostEnvironment() + "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i \"" +
            graph + "\" -frames:v 1 -f rawvideo -pix_fmt rgba -y '" + file.string() + "'";
        if (Shell(ffmpeg) != 0) {
            ADD_FAILURE() << ffmpeg;
            return {};
        }
        return ReadFile(file);
    }
};

// The frei0r values of the first row are dyadic, so that their images on the slider ranges are
// exact and the same numbers can be typed for `zelvane render`.
TEST_F(HostTest, FfmpegFrameEqualsZelvaneRender) {
    if (!Installed("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg): FFmpeg host test skipped";
    }
    struct Row {
        const char* what;
        const char* frei0r_params;
        const char* render_args;
    } rows[] = {
        {"defaults", "", ""},
        {"every kind of value, a Julia set with the overlay at high quality",
         "0.75|0.375|0.5|0.5|0.25|0.5|0.375|0.625|0.0625|0.125|0.5|0.5|y|n|0.25|0.25|0.5|0.125|n|"
         "0.75|0|julia_x=-0.8;julia_y=0.156;quality=high",
         "--quality high --param set_choice=5 --param equation=2 --param mandel_x=0 "
         "--param mandel_magnification=25 --param oversample_factor=2 "
         "--param mandel_escape_limit=515 --param julia_x=-0.8 --param julia_y=0.156 "
         "--param julia_magnification=6.25 --param julia_escape_limit=151.25 --param overlay=on "
         "--param palette=2 --param hue=90 --param cycle_steps=31 --param cycle_offset=45 "
         "--param oversample_method=2"},
        {"a deep zoom set by name",
         "0|0|0|0|0|0|0|0|0|0|0|0|n|y|0.5|0|0|0|y|0|0|"
         "mandel_x=-0.743643887037151;mandel_y=0.131825904205330;mandel_magnification=36;"
         "mandel_escape_limit=3000;set_choice=1;equation=1",
         "--param mandel_x=-0.743643887037151 --param mandel_y=0.131825904205330 "
         "--param mandel_magnification=36 --param mandel_escape_limit=3000 "
         "--param julia_x=-2 --param julia_y=-2 --param julia_magnification=0 "
         "--param julia_escape_limit=30 --param offset_x=-2 --param offset_y=-2 "
         "--param transparency=on --param palette=4 --param cycle_steps=2 --param "
         "edge_highlight=on"},
    };
    constexpr int kWidth = 160, kHeight = 120;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const fs::path frame = dir_ / "ffmpeg.rgba", reference = dir_ / "render.argb";
        fs::remove(frame);
        const std::string ffmpeg =
            HostEnvironment() +
            "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i \"frei0r_src=size=160x120:"
            "framerate=1:filter_name=zelvane:filter_params='" +
            r.frei0r_params + "'\" -frames:v 1 -f rawvideo -pix_fmt rgba -y '" + frame.string() +
            "'";
        ASSERT_EQ(Shell(ffmpeg), 0) << ffmpeg;
        const std::string render = std::string("'") + ZELVANE_TOOL_PATH +
                                   "' render --quiet --size 160x120 " + r.render_args + " -o '" +
                                   reference.string() + "' >/dev/null";
        ASSERT_EQ(Shell(render), 0) << render;
        const std::vector<unsigned char> rgba = ReadFile(frame), argb = ReadFile(reference);
        ASSERT_EQ(rgba.size(), std::size_t{kWidth} * kHeight * 4);
        ASSERT_EQ(argb.size(), rgba.size());
        int differing = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const unsigned char expected[4] = {argb[i + 1], argb[i + 2], argb[i + 3], argb[i]};
            for (int c = 0; c < 4; ++c) differing += rgba[i + c] != expected[c];
        }
        EXPECT_EQ(differing, 0) << "channel values differ between FFmpeg and zelvane render";
    }
}

// FFmpeg's frei0r_src will not start without filter_params, even for a plug-in whose every
// parameter has a default; an empty list is enough.
TEST_F(HostTest, FfmpegNeedsFilterParamsEvenWhenEmpty) {
    if (!Installed("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg): FFmpeg host test skipped";
    }
    const fs::path log = dir_ / "ffmpeg.log";
    const std::string without = HostEnvironment() +
                                "ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "
                                "frei0r_src=size=16x16:framerate=1:filter_name=zelvane "
                                "-frames:v 1 -f null - 2>'" +
                                log.string() + "'";
    EXPECT_NE(Shell(without), 0) << without;
    const std::vector<unsigned char> text = ReadFile(log);
    EXPECT_NE(std::string(text.begin(), text.end()).find("frei0r filter parameters not set"),
              std::string::npos)
        << std::string(text.begin(), text.end());
    EXPECT_EQ(
        FfmpegRgba("frei0r_src=size=16x16:framerate=1:filter_name=zelvane:filter_params=").size(),
        std::size_t{16} * 16 * 4);
}

// frei0r frames are packed rows of width x 4 bytes, and the plug-in cannot see a stride, but
// FFmpeg's frei0r_src hands it a buffer whose rows it pads to a multiple of the processor's
// widest vector (64 bytes with AVX-512, 32 with AVX, 16 otherwise). A width that is a multiple of
// 16 comes out right on every processor; any other width is read back at FFmpeg's stride, so row
// y starts y x (stride - width x 4) bytes further into the plug-in's packed frame, and the rows
// past the packed data are whatever the buffer held. Two ways give whole frames at any width:
// rendering at the next multiple of 16 and cropping (exactly the crop of a 160-wide frame), and
// `zelvane animate --raw-video` piped into FFmpeg. If FFmpeg ever hands over packed rows, the
// sheared case fails here and the docs must change.
TEST_F(HostTest, FfmpegPadsRowsOfTheFrameItHandsTheSource) {
    if (!Installed("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed (Debian package ffmpeg): FFmpeg host test skipped";
    }
    constexpr int kHeight = 120;
    const std::string source = "frei0r_src=framerate=1:filter_name=zelvane:filter_params='':size=";

    {
        SCOPED_TRACE("width 160, a multiple of 16: packed and padded rows are the same");
        const std::vector<unsigned char> frame = FfmpegRgba(source + "160x120");
        const std::vector<unsigned char> expected = ZelvaneRgba(160, kHeight, "");
        ASSERT_EQ(frame.size(), expected.size());
        EXPECT_EQ(DifferingPixels(frame, expected), 0);
    }
    {
        SCOPED_TRACE("width 150: FFmpeg reads the packed frame at a padded stride");
        constexpr int kWidth = 150;
        const std::vector<unsigned char> frame = FfmpegRgba(source + "150x120");
        const std::vector<unsigned char> packed = ZelvaneRgba(kWidth, kHeight, "");
        const std::size_t row = kWidth * 4;
        ASSERT_EQ(frame.size(), row * kHeight);
        ASSERT_EQ(packed.size(), frame.size());
        EXPECT_NE(DifferingPixels(frame, packed), 0) << "FFmpeg now passes packed rows";
        // The stride that explains every row lying within the packed data.
        std::size_t stride = 0;
        for (const std::size_t align : {16, 32, 64}) {
            const std::size_t s = (row + align - 1) / align * align;
            bool fits = true;
            for (std::size_t y = 0; fits && y * s + row <= packed.size(); ++y) {
                fits = std::equal(frame.begin() + y * row, frame.begin() + (y + 1) * row,
                                  packed.begin() + y * s);
            }
            if (fits) {
                stride = s;
                break;
            }
        }
        EXPECT_NE(stride, 0u) << "no stride of 600 bytes rounded up to 16, 32 or 64 bytes "
                                 "explains FFmpeg's frame";
        RecordProperty("ffmpeg_stride_at_width_150", static_cast<int>(stride));
    }
    {
        SCOPED_TRACE("width 150 as the middle of a 160-wide frame, cropped by FFmpeg");
        const std::vector<unsigned char> frame = FfmpegRgba(source + "160x120,crop=150:120:5:0");
        const std::vector<unsigned char> wide = ZelvaneRgba(160, kHeight, "");
        ASSERT_EQ(wide.size(), std::size_t{160} * kHeight * 4);
        std::vector<unsigned char> expected;
        for (int y = 0; y < kHeight; ++y) {
            const auto first = wide.begin() + (y * 160 + 5) * 4;
            expected.insert(expected.end(), first, first + 150 * 4);
        }
        ASSERT_EQ(frame.size(), expected.size());
        EXPECT_EQ(DifferingPixels(frame, expected), 0);
    }
    {
        SCOPED_TRACE("width 150 rendered by zelvane animate and piped into FFmpeg");
        const fs::path file = dir_ / "piped.rgba";
        const std::string piped =
            std::string("'") + ZELVANE_TOOL_PATH +
            "' animate --quiet --size 150x120 --frames 1 --raw-video 2>/dev/null | ffmpeg "
            "-nostdin -hide_banner -loglevel error -f rawvideo -pix_fmt rgba -video_size 150x120 "
            "-i - -f rawvideo -pix_fmt rgba -y '" +
            file.string() + "'";
        ASSERT_EQ(Shell(piped), 0) << piped;
        const std::vector<unsigned char> frame = ReadFile(file);
        const std::vector<unsigned char> expected = ZelvaneRgba(150, kHeight, "");
        ASSERT_EQ(frame.size(), expected.size());
        EXPECT_EQ(DifferingPixels(frame, expected), 0);
    }
}

// melt hands the plug-in packed rows at any width.
TEST_F(HostTest, MeltFrameEqualsZelvaneRenderAtAnyWidth) {
    if (!Installed("melt")) {
        GTEST_SKIP() << "melt is not installed (Debian package melt): MLT host test skipped";
    }
    for (const int width : {160, 150}) {
        SCOPED_TRACE("width " + std::to_string(width));
        const fs::path file = dir_ / "melt.rgba";
        const std::string melt =
            "-silent frei0r.zelvane out=0 'Palette=0.25' "
            "'Settings=mandel_x:-0.75;mandel_magnification:2.5' "
            "-consumer 'avformat:" +
            file.string() +
            "' f=rawvideo pix_fmt=rgba an=1 real_time=0 width=" + std::to_string(width) +
            " height=120 >/dev/null 2>&1";
        ASSERT_EQ(Melt(melt, file), 0) << melt;
        const std::vector<unsigned char> frame = ReadFile(file);
        const std::vector<unsigned char> expected = ZelvaneRgba(
            width, 120,
            "--param palette=2 --param mandel_x=-0.75 --param mandel_magnification=2.5");
        ASSERT_EQ(frame.size(), std::size_t(width) * 120 * 4);
        ASSERT_EQ(expected.size(), frame.size());
        EXPECT_EQ(DifferingPixels(frame, expected), 0) << "of " << width * 120 << " pixels";
    }
}

// GStreamer's frei0r wrapper names the element frei0r-src-zelvane and makes each frei0r
// parameter a property of the label in lower case, other characters as '-'. Its buffers are
// packed, so the frame is whole at any width. The registry is private to the test, so that a
// stale cache cannot hide the plug-in or show an old one.
TEST_F(HostTest, GstreamerFrameEqualsZelvaneRender) {
    if (!Installed("gst-launch-1.0") || Shell("gst-inspect-1.0 frei0r >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "GStreamer or its frei0r wrapper is not installed (Debian packages "
                        "gstreamer1.0-tools and gstreamer1.0-plugins-bad): GStreamer host test "
                        "skipped";
    }
    struct Row {
        const char* what;
        int width;
        const char* properties;
        const char* render_args;
    } rows[] = {
        {"defaults, width 160", 160, "", ""},
        {"defaults, width 150", 150, "", ""},
        {"a Julia set with the overlay at high quality, width 150", 150,
         "set-choice=0.75 palette=0.25 hue=0.25 overlay=true "
         "'settings=\"julia_x=-0.8;julia_y=0.156;julia_magnification=6.25;quality=high\"'",
         "--quality high --param set_choice=5 --param palette=2 --param hue=90 "
         "--param overlay=on --param julia_x=-0.8 --param julia_y=0.156 "
         "--param julia_magnification=6.25"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const fs::path file = dir_ / "gst.rgba";
        fs::remove(file);
        const std::string gst =
            HostEnvironment() + "GST_REGISTRY='" + (dir_ / "registry.bin").string() +
            "' gst-launch-1.0 -q frei0r-src-zelvane num-buffers=1 " + r.properties +
            " ! video/x-raw,format=RGBA,framerate=1/1,width=" + std::to_string(r.width) +
            ",height=120 ! filesink 'location=" + file.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(Shell(gst), 0) << gst;
        const std::vector<unsigned char> frame = ReadFile(file);
        const std::vector<unsigned char> expected = ZelvaneRgba(r.width, 120, r.render_args);
        ASSERT_EQ(frame.size(), std::size_t(r.width) * 120 * 4);
        ASSERT_EQ(expected.size(), frame.size());
        EXPECT_EQ(DifferingPixels(frame, expected), 0) << "of " << r.width * 120 << " pixels";
    }
}

// Width and height from a PNG file's header.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::vector<unsigned char>& png) {
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
               std::uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    return png.size() < 24 ? std::pair<std::uint32_t, std::uint32_t>{0, 0}
                           : std::pair{be32(16), be32(20)};
}

// Ten frames; the magnification rises from 0 to 20 over frames 0 to 5 and then holds, so each of
// the first six frames differs from the next and the last five are the same. The module is
// named through ZELVANE_MODULE here rather than found next to the plug-in.
TEST_F(HostTest, MeltClipWithKeyframedZoom) {
    if (!Installed("melt")) {
        GTEST_SKIP() << "melt is not installed (Debian package melt): MLT host test skipped";
    }
    const std::string melt =
        "-silent frei0r.zelvane out=9 'Mandelbrot Magnification=0=0;5=0.2' "
        "'Settings=mandel_x:-0.743643887;mandel_y:0.131825904' -consumer 'avformat:" +
        (dir_ / "frame%05d.png").string() +
        "' vcodec=png real_time=0 width=160 height=120 >/dev/null 2>&1";
    ASSERT_EQ(Melt(melt, dir_ / "frame00001.png",
                   "ZELVANE_MODULE='" + std::string(ZELVANE_MODULE_PATH) + "' "),
              0)
        << melt;
    std::vector<std::vector<unsigned char>> frames;
    for (int n = 1; fs::exists(dir_ / ("frame" + std::string(5 - std::to_string(n).size(), '0') +
                                       std::to_string(n) + ".png"));
         ++n) {
        frames.push_back(ReadFile(dir_ / ("frame" + std::string(5 - std::to_string(n).size(), '0') +
                                          std::to_string(n) + ".png")));
    }
    ASSERT_EQ(frames.size(), 10u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(PngSize(frames[i]), (std::pair<std::uint32_t, std::uint32_t>{160, 120}));
        if (i == 0) continue;
        if (i <= 5) {
            EXPECT_NE(frames[i], frames[i - 1]) << "the zoom should move between keys";
        } else {
            EXPECT_EQ(frames[i], frames[5]) << "the zoom should hold after the last key";
        }
    }
}

}  // namespace
