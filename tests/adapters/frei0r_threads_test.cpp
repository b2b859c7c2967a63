// The frei0r plug-in called from several threads at once, as a host that renders several clips
// in parallel calls it: instances made, rendered and ended on different threads, side by side,
// while other threads make and end instances of their own. Every frame must be, byte for byte,
// the frame that one thread makes alone. Under the thread sanitizer (make test-tsan) an access
// that no lock orders fails the test as well.
extern "C" {
#include <frei0r.h>
}
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The entry points of one loaded copy of the plug-in directory. A copy of its own gives each
// test a plug-in whose first use is still to come, whatever ran before it in this process.
struct Plugin {
    void* lib = nullptr;
    int (*init)() = nullptr;
    void (*plugin_info)(f0r_plugin_info_t*) = nullptr;
    void (*param_info)(f0r_param_info_t*, int) = nullptr;
    f0r_instance_t (*construct)(unsigned, unsigned) = nullptr;
    void (*destruct)(f0r_instance_t) = nullptr;
    void (*set)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*get)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*update)(f0r_instance_t, double, const std::uint32_t*, std::uint32_t*) = nullptr;

    template <typename F>
    void Find(F*& f, const char* name) {
        f = reinterpret_cast<F*>(dlsym(lib, name));
    }

    // Copies the built plug-in directory (plug-in, module, support library) to `dir` and loads
    // the copy; false with the loader's reason.
    bool LoadCopy(const fs::path& dir, std::string* error) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(ZELVANE_FREI0R_DIR, dir, fs::copy_options::recursive);
        lib = dlopen((dir / "zelvane.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            *error = dlerror();
            return false;
        }
        Find(init, "f0r_init");
        Find(plugin_info, "f0r_get_plugin_info");
        Find(param_info, "f0r_get_param_info");
        Find(construct, "f0r_construct");
        Find(destruct, "f0r_destruct");
        Find(set, "f0r_set_param_value");
        Find(get, "f0r_get_param_value");
        Find(update, "f0r_update");
        return update != nullptr;
    }
};

constexpr int kSettings = 21;  // the settings string's frei0r index
constexpr int kPalette = 14;

// One clip: a frame size, a settings string and a palette value, and frames that zoom in.
struct Clip {
    unsigned width, height;
    const char* settings;
    double palette;  // frei0r value of the Palette popup
    int frames;
};

// Each row reaches state the module's instances share: the overlay pass, the second pass of
// high quality and edge highlight, the colour conversion, the Julia set's own limit.
// clang-format off
const Clip kClips[] = {
    {40, 24, "", 0.0, 3},
    {33, 17, "overlay=1;equation=3", 0.3, 3},
    {16, 12, "quality=high;mandel_escape_limit=60;oversample_factor=3", 0.5, 2},
    {24, 16, "edge_highlight=1;palette=5", 0.0, 3},
    {1, 1, "mandel_x=-1.25", 0.9, 2},
    {29, 19, "set_choice=5;julia_escape_limit=80;transparency=1", 0.7, 3},
    {20, 20, "set_choice=3;overlay=1;equation=2", 0.2, 2},
    {37, 9, "equation=4;cycle_steps=17", 0.6, 3},
};
// clang-format on
constexpr int kClipCount = static_cast<int>(std::size(kClips));

using Frame = std::vector<std::uint32_t>;

// The settings of frame f of a clip: its own, and a magnification that grows frame by frame.
std::string FrameSettings(const Clip& clip, int f) {
    std::string text = clip.settings;
    if (!text.empty()) text += ';';
    return text + "mandel_magnification=" + std::to_string(10 * f);
}

// A clip's instance on the thread that makes it; frames rendered one at a time.
class ClipPlayer {
public:
    ClipPlayer(const Plugin& p, const Clip& clip) : p_(p), clip_(clip) {
        inst_ = p.construct(clip.width, clip.height);
        if (inst_ != nullptr) {
            double palette = clip.palette;
            p.set(inst_, &palette, kPalette);
        }
    }
    ClipPlayer(const ClipPlayer&) = delete;
    ClipPlayer& operator=(const ClipPlayer&) = delete;
    ~ClipPlayer() {
        if (inst_ != nullptr) p_.destruct(inst_);
    }

    bool Made() const { return inst_ != nullptr; }
    f0r_instance_t Instance() const { return inst_; }
    bool Done() const { return next_ == clip_.frames; }

    // The next frame; an empty one when the instance could not be made.
    Frame Next() {
        if (inst_ == nullptr) return {};
        Frame frame(static_cast<std::size_t>(clip_.width) * clip_.height, 0xDEADBEEF);
        const std::string text = FrameSettings(clip_, next_);
        f0r_param_string s = const_cast<char*>(text.c_str());
        p_.set(inst_, &s, kSettings);
        p_.update(inst_, next_, nullptr, frame.data());
        ++next_;
        return frame;
    }

private:
    const Plugin& p_;
    const Clip& clip_;
    f0r_instance_t inst_ = nullptr;
    int next_ = 0;
};

// Every frame of every clip, one clip after another on this thread.
std::vector<std::vector<Frame>> PlayAlone(const Plugin& p) {
    std::vector<std::vector<Frame>> frames(kClipCount);
    for (int c = 0; c < kClipCount; ++c) {
        ClipPlayer player(p, kClips[c]);
        while (player.Made() && !player.Done()) frames[c].push_back(player.Next());
    }
    return frames;
}

class Frei0rThreads : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("zelvane-threads-" + std::to_string(getpid()) + "-" + info->name());
        std::string error;
        ASSERT_TRUE(p_.LoadCopy(dir_, &error)) << error;
    }
    // The copy stays loaded: the process may still run its exit handlers.
    void TearDown() override { fs::remove_all(dir_); }

    Plugin p_;
    fs::path dir_;
};

// Four threads each play two clips at once, their instances alive side by side and their frames
// interleaved, and play them again in the other order; a fifth thread meanwhile makes, reads
// and ends instances of one pixel. All start together.
TEST_F(Frei0rThreads, ClipsOnSeveralThreadsMakeTheFramesOfOneThread) {
    ASSERT_EQ(p_.init(), 1);
    const auto alone = PlayAlone(p_);
    for (int c = 0; c < kClipCount; ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(alone[c].size(), kClips[c].frames);
        // A frame the plug-in could not render is all zeros, and would match any other such.
        for (const Frame& frame : alone[c]) EXPECT_NE(frame, Frame(frame.size(), 0u));
    }
    EXPECT_NE(alone[0][0], alone[0][1]);  // the frames zoom in

    constexpr int kPlayers = 4;
    static_assert(kClipCount == 2 * kPlayers);
    constexpr int kRounds = 2;
    // played[round][clip]: the frames that round made of the clip.
    std::vector<std::vector<std::vector<Frame>>> played(
        kRounds, std::vector<std::vector<Frame>>(kClipCount));
    std::vector<Frame> churned;
    std::vector<double> magnifications;
    std::latch start(kPlayers + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kPlayers; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                // Round 0 makes clip t first, round 1 the other one; one frame of each in turn.
                const int first = round == 0 ? t : t + kPlayers;
                const int second = round == 0 ? t + kPlayers : t;
                ClipPlayer a(p_, kClips[first]);
                ClipPlayer b(p_, kClips[second]);
                while (!a.Done() || !b.Done()) {
                    if (a.Made() && !a.Done()) played[round][first].push_back(a.Next());
                    if (b.Made() && !b.Done()) played[round][second].push_back(b.Next());
                    if (!a.Made() || !b.Made()) break;
                }
            }
        });
    }
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (int i = 0; i < 12; ++i) {
            f0r_plugin_info_t info{};
            p_.plugin_info(&info);
            f0r_param_info_t param{};
            p_.param_info(&param, i % (kSettings + 1));
            ClipPlayer one(p_, kClips[4]);
            double magnification = -1;
            if (one.Made()) p_.get(one.Instance(), &magnification, 4);
            magnifications.push_back(magnification);
            churned.push_back(one.Next());
        }
    });
    for (std::thread& t : threads) t.join();

    for (int round = 0; round < kRounds; ++round) {
        for (int c = 0; c < kClipCount; ++c) {
            SCOPED_TRACE("round " + std::to_string(round) + ", clip " + std::to_string(c));
            ASSERT_EQ(played[round][c].size(), alone[c].size());
            for (std::size_t f = 0; f < alone[c].size(); ++f) {
                EXPECT_TRUE(played[round][c][f] == alone[c][f]) << "frame " << f;
            }
        }
    }
    ASSERT_EQ(churned.size(), 12u);
    for (const Frame& frame : churned) EXPECT_TRUE(frame == alone[4][0]);
    for (const double m : magnifications) EXPECT_TRUE(m >= 0 && m <= 1) << m;
}

// A host whose threads each load the effect: the plug-in's first calls, which set up what all
// instances share, come from several threads at the same moment.
TEST_F(Frei0rThreads, FirstUseFromSeveralThreadsAtOnce) {
    constexpr int kThreads = 4;
    std::vector<int> inits(kThreads, 0);
    std::vector<Frame> frames(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            inits[t] = p_.init();
            ClipPlayer player(p_, kClips[1]);
            frames[t] = player.Next();
        });
    }
    for (std::thread& t : threads) t.join();
    const auto alone = PlayAlone(p_);
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(inits[t], 1);
        EXPECT_TRUE(frames[t] == alone[1][0]);
    }
}

}  // namespace
