// The frei0r plug-in in real hosts: a frame from FFmpeg's frei0r_src compared pixel for pixel
// with `zelvane render` of the same values, and a clip from melt with a keyframed zoom. Each
// test is skipped, saying why, where its host tool is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool Installed(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<unsigned char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a host needs in its environment to load this build's plug-in. A sanitizer build's
// plug-in needs the sanitizer runtime loaded before the host's own libraries.
std::string HostEnvironment() {
    std::string env = std::string("FREI0R_PATH='") + ZELVANE_FREI0R_DIR + "' ";
#ifdef ZELVANE_HOST_PRELOAD
    env += "LD_PRELOAD='" ZELVANE_HOST_PRELOAD "' ASAN_OPTIONS=detect_leaks=0 ";
#endif
    return env;
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("zelvane_frei0r_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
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
        HostEnvironment() + "ZELVANE_MODULE='" + ZELVANE_MODULE_PATH +
        "' melt -silent frei0r.zelvane out=9 'Mandelbrot Magnification=0=0;5=0.2' "
        "'Settings=mandel_x:-0.743643887;mandel_y:0.131825904' -consumer 'avformat:" +
        (dir_ / "frame%05d.png").string() +
        "' vcodec=png real_time=0 width=160 height=120 >/dev/null 2>&1";
    ASSERT_EQ(Shell(melt), 0) << melt;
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
