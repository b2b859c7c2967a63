// The OBS source module in libobs itself, headless: an X server of its own (Xvfb) with software
// OpenGL, a canvas the size of the source, frames read back through a raw video callback and
// compared byte for byte with `zelvane render`; a change of a property reaching the next frames;
// and nothing of ours left once the source is removed and OBS shut down. Skipped, saying why,
// where Xvfb is not installed.
#include <dirent.h>
#include <gtest/gtest.h>
#include <obs-nix-platform.h>
#include <obs.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_tools.h"
#include "support/fresh_dir.h"

// Two calls of Xlib, whose header's macros (None, Status) would break gtest's.
extern "C" {
// Stays an incomplete type here: the test just passes the pointer from XOpenDisplay to libobs and
// at the end to XCloseDisplay.
struct _XDisplay;
_XDisplay* XOpenDisplay(const char* name);
int XCloseDisplay(_XDisplay* display);
}

namespace {

using Display = _XDisplay;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Source, canvas, output and reference render share this size, so no scaling comes between them
// and both sides of a comparison hold 160 * 120 * 4 = 76800 bytes.
constexpr int kWidth = 160, kHeight = 120;

// An X server for this test alone, on the display number it picks; stopped when the test ends.
class Xvfb {
public:
    // Forks the server, then blocks until it has written its display number to the pipe or the
    // pipe closes without one.
    bool Start(std::string* error) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            // The write end survives the exec, since pipe() sets no close-on-exec flag; the server
            // gets its number as text.
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            // Reached when execlp fails. _exit skips the exit handlers copied from the test
            // process, and the closing pipe end tells the parent that no number will come.
            _exit(127);
        }
        // The parent has to drop its own write end, or the read below would see no end of file
        // when the server dies without writing.
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            *error = "Xvfb did not start";
            return false;
        }
        // A server that writes "5" and a newline becomes display ":5".
        display_ = ":" + number;
        return true;
    }
    const std::string& Display() const { return display_; }
    // The check matters: with pid_ still -1, kill would signal every process this user may signal.
    // waitpid reaps the child so that no zombie stays.
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The latest frame OBS put out, as tight BGRA rows.
struct Frames {
    // Guards the frame and its count: libobs calls Take on its video thread while the test polls
    // Latest.
    std::mutex lock;
    std::vector<unsigned char> latest;
    int count = 0;

    // Static because libobs takes a plain function and a pointer, which is the Frames object given
    // at registration.
    static void Take(void* param, video_data* frame) {
        auto& self = *static_cast<Frames*>(param);
        std::vector<unsigned char> rows(std::size_t{kWidth} * kHeight * 4);
        for (int y = 0; y < kHeight; ++y) {
            // A row of OBS may be padded beyond 640 bytes. Row 2 is read at 2 * linesize and
            // written at 2 * 640 = 1280, which drops the padding.
            std::copy_n(frame->data[0] + std::size_t(y) * frame->linesize[0], kWidth * 4,
                        rows.begin() + std::ptrdiff_t(y) * kWidth * 4);
        }
        // The rows are copied before the lock is taken, so it is held just for the move.
        const std::lock_guard guard(self.lock);
        self.latest = std::move(rows);
        ++self.count;
    }
    // Hands out a copy, so the comparison with a reference runs without holding up the video
    // thread.
    std::vector<unsigned char> Latest() {
        const std::lock_guard guard(lock);
        return latest;
    }
};

// Threads of this process whose name is NAME.
int ThreadsNamed(const std::string& name) {
    // Linux keeps at most 15 characters of a thread's name; "zelvane-render" has 14 and so
    // compares whole.
    int n = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        std::getline(comm, line);
        // A thread that ends between the listing and the open leaves the line empty and is not
        // counted.
        n += line == name;
    }
    return n;
}

// Compares the end of each mapping's line with the name. Callers put a "/" in front, so a longer
// file name with the same ending does not match.
bool Mapped(const std::string& file) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        // Without the size check a shorter line would make the subtraction wrap and compare throw.
        if (line.size() >= file.size() &&
            line.compare(line.size() - file.size(), file.size(), file) == 0) {
            return true;
        }
    }
    return false;
}

// Tries the condition about every 20 ms and once more after the limit, so one that came true
// during the last sleep still counts.
template <typename Pred>
bool Within(std::chrono::seconds limit, Pred pred) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred();
}

class ObsHost : public zv::test::FreshDirTest {
protected:
    // `zelvane render` of ARGS as OBS's BGRA.
    std::vector<unsigned char> Expected(const std::string& args) {
        std::vector<unsigned char> rgba = zv::test::ZelvaneRgba(dir_, kWidth, kHeight, args);
        // Red and blue change places, green and alpha stay: 10 20 30 255 becomes 30 20 10 255.
        for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
        return rgba;
    }
};

TEST_F(ObsHost, SourceFramesEqualZelvaneRenderAndNothingIsLeft) {
    if (!zv::test::Installed("Xvfb")) {
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): OBS host test skipped";
    }
    // Declared first, so the server is stopped after everything that talks to it, also when an
    // ASSERT leaves the test early.
    Xvfb x;
    std::string error;
    ASSERT_TRUE(x.Start(&error)) << error;
    // libobs opens the display of $DISPLAY for its hotkeys, beside the one handed to it.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("DISPLAY", x.Display().c_str(), 1);
    Display* display = XOpenDisplay(x.Display().c_str());
    ASSERT_NE(display, nullptr) << "cannot open display " << x.Display();
    // Platform and display have to be known before obs_reset_video creates the graphics context.
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(display);
    ASSERT_TRUE(obs_startup("en-US", nullptr, nullptr));
    obs_video_info video{};
    video.graphics_module = "libobs-opengl";
    video.fps_num = 25;
    video.fps_den = 1;
    video.base_width = video.output_width = kWidth;
    video.base_height = video.output_height = kHeight;
    // BGRA: OBS 29 gives black frames for RGBA output.
    video.output_format = VIDEO_FORMAT_BGRA;
    video.colorspace = VIDEO_CS_SRGB;
    video.range = VIDEO_RANGE_FULL;
    video.scale_type = OBS_SCALE_POINT;
    ASSERT_EQ(obs_reset_video(&video), OBS_VIDEO_SUCCESS) << "libobs could not set up video";

    obs_module_t* module = nullptr;
    ASSERT_EQ(obs_open_module(&module, ZELVANE_OBS_MODULE, ZELVANE_OBS_DATA), MODULE_SUCCESS);
    ASSERT_TRUE(obs_init_module(module));
    EXPECT_STREQ(obs_source_get_display_name("zelvane"), "Zelvane Fractal");

    Frames frames;
    obs_add_raw_video_callback(nullptr, Frames::Take, &frames);
    // The test keeps its own reference to the settings and passes the same object, changed, to
    // each later update.
    obs_data_t* settings = obs_data_create();
    obs_data_set_int(settings, "width", kWidth);
    obs_data_set_int(settings, "height", kHeight);
    obs_data_set_int(settings, "palette", 2);
    obs_source_t* source = obs_source_create("zelvane", "fractal", settings, nullptr);
    ASSERT_NE(source, nullptr);
    obs_scene_t* scene = obs_scene_create("scene");
    obs_sceneitem_t* item = obs_scene_add(scene, source);
    obs_set_output_source(0, obs_scene_get_source(scene));

    {
        SCOPED_TRACE("the first frame");
        // Rendered before the wait begins, so the 30 seconds are spent on OBS alone.
        const auto expected = Expected("--param palette=2");
        EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return frames.Latest() == expected; }))
            << zv::test::DifferingPixels(frames.Latest(), expected) << " of " << kWidth * kHeight
            << " pixels differ after " << frames.count << " frames";
        EXPECT_EQ(ThreadsNamed("zelvane-render"), 1);
        EXPECT_TRUE(Mapped("/" ZELVANE_MODULE_FILE)) << "the effect module is not loaded";
    }
    {
        SCOPED_TRACE("a property changed");
        obs_data_set_int(settings, "palette", 3);
        obs_data_set_string(settings, "preset", "julia-rabbit");
        obs_source_update(source, settings);
        const auto expected = Expected("--preset julia-rabbit --param palette=3");
        EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return frames.Latest() == expected; }))
            << zv::test::DifferingPixels(frames.Latest(), expected) << " pixels differ";
    }
    {
        SCOPED_TRACE("a zoom");
        obs_data_set_double(settings, "zoom_speed", 2);
        obs_source_update(source, settings);
        const auto still = frames.Latest();
        std::vector<unsigned char> first;
        // Two changes are asked for: a frame unlike the still one, then one unlike that. A single
        // jump to another picture would not show motion.
        EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
            const auto now = frames.Latest();
            if (now == still) return false;
            if (first.empty()) first = now;
            return now != first;
        })) << "the zoom does not move";
    }

    {
        SCOPED_TRACE("hidden, then shown again");
        // With the zoom off the picture has to return to the preset's place, which the reference
        // below shows.
        obs_data_set_double(settings, "zoom_speed", 0);
        obs_source_update(source, settings);
        // Emptying the channel hides the source without destroying it: the scene and the test
        // still hold it.
        obs_set_output_source(0, nullptr);
        EXPECT_TRUE(Within(std::chrono::seconds(10), [] {
            return ThreadsNamed("zelvane-render") == 0 && !Mapped("/" ZELVANE_MODULE_FILE);
        })) << "a hidden source keeps its render thread or the effect module";
        obs_set_output_source(0, obs_scene_get_source(scene));
        const auto expected = Expected("--preset julia-rabbit --param palette=3");
        EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return frames.Latest() == expected; }))
            << zv::test::DifferingPixels(frames.Latest(), expected) << " pixels differ";
        EXPECT_EQ(ThreadsNamed("zelvane-render"), 1);
    }

    // The source goes when its last holder lets go, so channel, scene item and the test's own
    // references are all given up before the wait.
    obs_set_output_source(0, nullptr);
    obs_sceneitem_remove(item);
    obs_source_release(source);
    obs_scene_release(scene);
    obs_data_release(settings);
    EXPECT_TRUE(Within(
        std::chrono::seconds(10),
        [] { return ThreadsNamed("zelvane-render") == 0 && !Mapped("/" ZELVANE_MODULE_FILE); }))
        << "after the source went: " << ThreadsNamed("zelvane-render")
        << " render threads; the effect module "
        << (Mapped("/" ZELVANE_MODULE_FILE) ? "still loaded" : "unloaded");
    // Needs the same function and pointer as the registration, and has to come before frames goes
    // out of scope.
    obs_remove_raw_video_callback(Frames::Take, &frames);
    obs_shutdown();
    // Checked without waiting: once obs_shutdown has returned, nothing may still be winding down.
    EXPECT_EQ(ThreadsNamed("zelvane-render"), 0);
    EXPECT_FALSE(Mapped("/" ZELVANE_MODULE_FILE));
    // Closed after the shutdown, because libobs was using this connection.
    XCloseDisplay(display);
}

}  // namespace
