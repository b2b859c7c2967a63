// `zelvane render --jobs` and `zelvane animate --jobs` as a user runs them: the same bytes as
// one process for every pass combination and both depths, frames written as they are done,
// raw video in order behind a slow reader, and the failures: a worker killed, a frame that
// cannot be written, a full disk, each ending the command with a message, status 1 and no
// partial file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "command_fixture.h"

extern char** environ;

namespace zv::test {
namespace {

using JobsCommand = CommandTest;

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Tool() { return std::string("'") + ZELVANE_TOOL_PATH + "'"; }

bool AnyPartialFile(const fs::path& dir) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().filename().string().find(".part") != std::string::npos) return true;
    }
    return false;
}

// Small frames split into bands of a few rows, so that most rows lie next to a band border:
// 37 rows in 12 bands at --jobs 4. Without the row rendered beyond each edge of a band, Edge
// Detect, Edge Highlight and the overlay outline compare border rows with rows no pass wrote.
TEST_F(JobsCommand, RenderBandsAreTheWholeFrameForEveryPassCombination) {
    // A layer whose alpha varies from pixel to pixel, which workers fill in their bands' rows
    // only: the transparent inside of the set at another size.
    ASSERT_EQ(
        Zelvane("render --size 20x14 --param transparency=1 -o " + In("layer.png") + " >/dev/null"),
        0);
    const std::string layer = "--quality high --param edge_highlight=1 --layer " + In("layer.png");
    const std::string passes[] = {
        "",                                            // plain pass only
        "--quality high",                              // Edge Detect
        "--quality high --param oversample_method=2",  // Brute Force in place
        "--param edge_highlight=1",                    // highlight at low quality
        "--quality high --param oversample_method=2 --param edge_highlight=1",
        "--param overlay=1",  // outline and cross-hair
        "--quality high --param overlay=1",
        "--quality high --param oversample_method=2 --param overlay=1",
        "--param overlay=1 --param edge_highlight=1",
        "--param set_choice=5 --param overlay=1 --param palette=5",  // Julia, Escape Angle
        "--quality high --alpha 100 --param transparency=1",         // layer alpha reaches passes
        "--downsample 1/2 --pixel-aspect 10/11 --quality high",      // a mapping of other sides
        layer,
    };
    for (const char* depth : {"8", "16"}) {
        for (const std::string& p : passes) {
            const std::string args = std::string("render --size 53x37 --depth ") + depth +
                                     " --param mandel_magnification=1.5 --param "
                                     "oversample_factor=3 --param julia_magnification=1 " +
                                     p;
            SCOPED_TRACE(args);
            ASSERT_EQ(Zelvane(args + " -o " + In("one.argb") + " >/dev/null"), 0);
            ASSERT_EQ(Zelvane(args + " --jobs 4 -o " + In("bands.argb") + " >/dev/null"), 0);
            const std::vector<unsigned char> one = ReadFile(dir_ / "one.argb");
            ASSERT_FALSE(one.empty());
            EXPECT_TRUE(one == ReadFile(dir_ / "bands.argb"));
        }
    }
    // One row per band, each with a neighbour band on both sides; and PNG output.
    const std::string thin = "render --size 40x5 --param edge_highlight=1 --param overlay=1";
    ASSERT_EQ(Zelvane(thin + " -o " + In("one.png") + " >/dev/null"), 0);
    ASSERT_EQ(Zelvane(thin + " --jobs 8 -o " + In("bands.png") + " >/dev/null"), 0);
    EXPECT_TRUE(ReadFile(dir_ / "one.png") == ReadFile(dir_ / "bands.png"));
}

// Frames made by workers are the frames of one process, as files and as raw video.
TEST_F(JobsCommand, AnimateWorkersMakeTheFramesOfOneProcess) {
    const std::string sequence =
        "--size 48x36 --quiet --frames 7 --param mandel_x=-0.743643887 "
        "--param mandel_y=0.131825904 --key 0:mandel_magnification=0:ease-in-out "
        "--key 6:mandel_magnification=9 --key 0:palette=1 --key 4:palette=2 ";
    for (const char* depth : {"8", "16"}) {
        for (const char* ext : {"png", "argb"}) {
            SCOPED_TRACE(std::string(depth) + " " + ext);
            const std::string args = "animate " + sequence + "--depth " + depth;
            const std::string one = std::string("one_") + depth + ext;
            const std::string many = std::string("many_") + depth + ext;
            fs::create_directories(dir_ / one);
            fs::create_directories(dir_ / many);
            ASSERT_EQ(Zelvane(args + " --jobs 1 -o " + In(one + "/f_%d." + ext) + " >/dev/null"),
                      0);
            ASSERT_EQ(Zelvane(args + " --jobs 3 -o " + In(many + "/f_%d." + ext) + " >/dev/null"),
                      0);
            const auto files = Files(dir_ / one);
            EXPECT_EQ(files.size(), 7u);
            EXPECT_TRUE(files == Files(dir_ / many));
        }
        SCOPED_TRACE(std::string(depth) + " raw video");
        const std::string args = "animate " + sequence + "--depth " + depth + " --raw-video";
        ASSERT_EQ(Zelvane(args + " --jobs 1 >" + In("one.rgba")), 0);
        // The reader takes nothing for a second: the workers wait for it, and the frames still
        // come in order.
        ASSERT_EQ(Shell(Tool() + " " + args + " --jobs 4 2>/dev/null | (sleep 1; cat) >" +
                        In("many.rgba")),
                  0);
        const std::vector<unsigned char> one = ReadFile(dir_ / "one.rgba");
        EXPECT_EQ(one.size(), 7u * 48 * 36 * 4 * (depth[0] == '8' ? 1 : 2));
        EXPECT_TRUE(one == ReadFile(dir_ / "many.rgba"));
    }
}

// Raw video's last frames (one per worker) are split into bands of rows across the workers,
// which must join into the frames of one process for the passes that read neighbouring rows.
TEST_F(JobsCommand, RawVideoEndsInBandsThatJoinIntoTheFramesOfOneProcess) {
    const std::string sequence =
        "animate --size 48x37 --quiet --frames 5 --raw-video --param mandel_x=-0.743643887 "
        "--param mandel_y=0.131825904 --key 0:mandel_magnification=1 "
        "--key 4:mandel_magnification=7 ";
    const char* passes[] = {
        "",
        "--quality high",
        "--param overlay=1 --param edge_highlight=1",
        "--quality high --param oversample_method=2 --param oversample_factor=3 "
        "--param edge_highlight=1",
        "--param set_choice=5 --param overlay=1",
        // A layer whose alpha varies, which the workers of the bands fill row by row.
        "--quality high --param edge_highlight=1 --layer LAYER",
    };
    ASSERT_EQ(
        Zelvane("render --size 20x14 --param transparency=1 -o " + In("layer.png") + " >/dev/null"),
        0);
    for (const char* depth : {"8", "16"}) {
        for (std::string p : passes) {
            if (const std::size_t at = p.find("LAYER"); at != std::string::npos) {
                p.replace(at, 5, In("layer.png"));
            }
            const std::string args = sequence + "--depth " + depth + " " + p;
            SCOPED_TRACE(args);
            ASSERT_EQ(Zelvane(args + " --jobs 1 >" + In("one.rgba")), 0);
            ASSERT_EQ(Zelvane(args + " --jobs 3 >" + In("bands.rgba")), 0);
            const std::vector<unsigned char> one = ReadFile(dir_ / "one.rgba");
            EXPECT_EQ(one.size(), 5u * 48 * 37 * 4 * (depth[0] == '8' ? 1 : 2));
            EXPECT_TRUE(one == ReadFile(dir_ / "bands.rgba"));
        }
    }
}

// Where the system gives no memory to share (here a file-size limit below what the frame slots
// need, which the memory file is held to), the frames and their bands come through the pipes.
TEST_F(JobsCommand, RawVideoWithoutSharedMemoryComesThroughThePipes) {
    const std::string sequence =
        "animate --size 48x37 --quiet --frames 5 --raw-video --param overlay=1 "
        "--key 0:mandel_magnification=1 --key 4:mandel_magnification=7 ";
    for (const char* depth : {"8", "16"}) {
        const std::string args = sequence + "--depth " + depth;
        SCOPED_TRACE(args);
        ASSERT_EQ(Zelvane(args + " --jobs 1 >" + In("one.rgba")), 0);
        // 6 slots of 7 or 14 KB against a limit of 8 KB; the limit holds for the command only.
        ASSERT_EQ(Shell("(ulimit -f 8; exec " + Tool() + " " + args +
                        " --jobs 3 2>/dev/null) | cat >" + In("pipes.rgba")),
                  0);
        const std::vector<unsigned char> one = ReadFile(dir_ / "one.rgba");
        EXPECT_EQ(one.size(), 5u * 48 * 37 * 4 * (depth[0] == '8' ? 1 : 2));
        EXPECT_TRUE(one == ReadFile(dir_ / "pipes.rgba"));
    }
}

// The same for the bands of one frame: their rows come through the pipes into the file, which
// is written while the workers render.
TEST_F(JobsCommand, RenderBandsWithoutSharedMemoryComeThroughThePipes) {
    for (const char* depth : {"8", "16"}) {
        const std::string args = std::string("render --size 200x150 --quiet --quality high ") +
                                 "--param overlay=1 --depth " + depth;
        SCOPED_TRACE(args);
        ASSERT_EQ(Zelvane(args + " -o " + In("one.png") + " >/dev/null"), 0);
        const std::vector<unsigned char> one = ReadFile(dir_ / "one.png");
        // A limit of 50 KiB: below the frame's 117 or 234 KiB of shared memory, above its PNG.
        ASSERT_LT(one.size(), 50u * 1024);
        ASSERT_EQ(Shell("ulimit -f 100; exec " + Tool() + " " + args + " --jobs 3 -o " +
                        In("pipes.png") + " >/dev/null"),
                  0);
        EXPECT_TRUE(one == ReadFile(dir_ / "pipes.png"));
    }
}

// Raw video waits for its frames in order: here frame 0 costs some thousand times any other
// (oversampling 16 x 16 at escape limit 5000, against 2 x 2 at 30), and the reader takes
// nothing for the first second. The command keeps 2 frames per worker waiting at most; were
// it to take every frame the workers could make meanwhile, it would hold most of the 92 MB.
TEST_F(JobsCommand, RawVideoHoldsTheWorkersBackInsteadOfBuffering) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: the peak says nothing";
#endif
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const std::string command =
        "exec " + Tool() +
        " animate --quiet --size 320x180 --quality high --frames 400 --jobs 4 "
        "--param oversample_method=2 --key 0:oversample_factor=16:hold --key 1:oversample_factor=2 "
        "--key 0:mandel_escape_limit=5000:hold --key 1:mandel_escape_limit=30 --raw-video "
        "2>/dev/null";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::size_t received = 0;
    std::vector<char> buffer(1 << 20);
    for (ssize_t n; (n = read(out[0], buffer.data(), buffer.size())) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        ASSERT_GT(n, 0);
        received += static_cast<std::size_t>(n);
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(received, 400u * 320 * 180 * 4);
    // About 14 MB when the command holds 8 frames (0.2 MB each); 54 MB and more without.
    EXPECT_LT(usage.ru_maxrss, 32 * 1024) << "peak kilobytes of the command";
}

// A process's /proc stat line; empty when the process ended while we looked (reading its
// file then fails with ESRCH, which a stream would throw).
std::string StatLine(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// The processes whose parent is pid.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = StatLine(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == pid) {
            children.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return children;
}

// Whether the process runs: not ended, nor ended and waiting for its parent to collect it (an
// orphan's new parent, init or whichever process adopts it, may take its time or never do it).
bool Running(pid_t pid) {
    const std::string stat = StatLine("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool IsWholePng(const std::vector<unsigned char>& bytes) {
    static const unsigned char kEnd[] = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    return bytes.size() > sizeof kEnd &&
           std::memcmp(bytes.data() + bytes.size() - sizeof kEnd, kEnd, sizeof kEnd) == 0;
}

// Starts `sh -c command` (which execs the command) into pid and returns the command's workers
// once there are three of them and `started` says output has begun; if that takes over a
// minute, ends the command and returns fewer.
template <typename Started>
std::vector<pid_t> StartWithThreeWorkers(const std::string& command, pid_t& pid, Started started) {
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        return {};
    }
    std::vector<pid_t> workers;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        workers = ChildrenOf(pid);
        if (workers.size() == 3 && started()) return workers;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Not started in time: end it here rather than leave it running after the test fails.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return workers.size() == 3 ? std::vector<pid_t>{} : workers;
}

TEST_F(JobsCommand, AKilledWorkerEndsTheCommandAndStopsTheOthers) {
    fs::create_directories(dir_ / "frames");
    // Long enough to be killed in the middle: a slow zoom into the boundary.
    const std::string command =
        "exec " + Tool() +
        " animate --size 160x120 --quiet --frames 2000 --jobs 3 --param mandel_x=-0.743643887 "
        "--param mandel_y=0.131825904 --param mandel_escape_limit=20000 "
        "--key 0:mandel_magnification=8 --key 1999:mandel_magnification=14 -o " +
        In("frames/f_%04d.png") + " >/dev/null 2>" + In("stderr.txt");
    pid_t pid = -1;
    const std::vector<pid_t> workers =
        StartWithThreeWorkers(command, pid, [&] { return !fs::is_empty(dir_ / "frames"); });
    ASSERT_EQ(workers.size(), 3u);
    ASSERT_EQ(kill(workers[1], SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = ReadText(dir_ / "stderr.txt");
    EXPECT_NE(said.find("(process " + std::to_string(workers[1]) + ") was killed by signal 9"),
              std::string::npos)
        << said;
    for (const pid_t worker : workers) {
        EXPECT_FALSE(fs::exists("/proc/" + std::to_string(worker))) << "worker " << worker;
    }
    EXPECT_FALSE(AnyPartialFile(dir_));
    const auto files = Files(dir_ / "frames");
    EXPECT_LT(files.size(), 2000u);
    for (const auto& [name, bytes] : files) EXPECT_TRUE(IsWholePng(bytes)) << name;
}

// Raw video lies in memory the workers share with the command until it is written: a worker
// killed mid-frame leaves its frame unwritten, and what came out is whole frames, the first
// frames of one process in order.
TEST_F(JobsCommand, AKilledWorkerEndsRawVideoAfterWholeFramesInOrder) {
    const std::string sequence =
        " animate --size 160x120 --quiet --frames 2000 --param mandel_x=-0.743643887 "
        "--param mandel_y=0.131825904 --param mandel_escape_limit=20000 "
        "--key 0:mandel_magnification=8 --key 1999:mandel_magnification=14 --raw-video";
    const std::string command =
        "exec " + Tool() + sequence + " --jobs 3 >" + In("video.rgba") + " 2>" + In("stderr.txt");
    pid_t pid = -1;
    const std::vector<pid_t> workers = StartWithThreeWorkers(command, pid, [&] {
        std::error_code ec;
        return fs::file_size(dir_ / "video.rgba", ec) > 0 && !ec;
    });
    ASSERT_EQ(workers.size(), 3u);
    ASSERT_EQ(kill(workers[2], SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = ReadText(dir_ / "stderr.txt");
    EXPECT_NE(said.find("(process " + std::to_string(workers[2]) + ") was killed by signal 9"),
              std::string::npos)
        << said;
    for (const pid_t worker : workers) {
        EXPECT_FALSE(fs::exists("/proc/" + std::to_string(worker))) << "worker " << worker;
    }
    const std::vector<unsigned char> video = ReadFile(dir_ / "video.rgba");
    constexpr std::size_t kFrameBytes = 160 * 120 * 4;
    ASSERT_GT(video.size(), 0u);
    ASSERT_EQ(video.size() % kFrameBytes, 0u);
    const std::size_t frames = video.size() / kFrameBytes;
    ASSERT_LT(frames, 2000u);
    ASSERT_EQ(Zelvane(sequence + " --jobs 1 --frame-range 0-" + std::to_string(frames - 1) + " >" +
                      In("one.rgba")),
              0);
    EXPECT_TRUE(video == ReadFile(dir_ / "one.rgba"));
}

// The command itself ended by TERM, as `kill PID` or a farm manager ends a job: the workers end
// with it and take the temporary files of the frames in flight with them. Large 16-bit frames
// spend most of their time being written, so the end nearly always finds files in flight.
TEST_F(JobsCommand, TheCommandEndedLeavesNoWorkerAndNoPartialFile) {
    fs::create_directories(dir_ / "frames");
    const std::string command =
        "exec " + Tool() +
        " animate --size 800x600 --depth 16 --quiet --frames 2000 --jobs 3 "
        "--key 0:mandel_magnification=0 --key 1999:mandel_magnification=4 -o " +
        In("frames/f_%04d.png") + " >/dev/null 2>/dev/null";
    pid_t pid = -1;
    const std::vector<pid_t> workers =
        StartWithThreeWorkers(command, pid, [&] { return !fs::is_empty(dir_ / "frames"); });
    ASSERT_EQ(workers.size(), 3u);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    // The workers are not our children: wait for them to end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto alive = [&] {
        for (const pid_t worker : workers) {
            if (Running(worker)) return true;
        }
        return false;
    };
    while (alive() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(alive());
    EXPECT_FALSE(AnyPartialFile(dir_));
    for (const auto& [name, bytes] : Files(dir_ / "frames")) EXPECT_TRUE(IsWholePng(bytes)) << name;
}

// A frame whose file cannot be made: a directory stands where frame 5 goes.
TEST_F(JobsCommand, AFrameThatCannotBeWrittenEndsTheCommand) {
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const fs::path frames = dir_ / (std::string("frames") + jobs);
        fs::create_directories(frames / "f_05.png");
        const int status =
            Shell(Tool() + " animate --size 32x24 --quiet --frames 12 --jobs " + jobs +
                  " --key 0:mandel_magnification=0 --key 11:mandel_magnification=5 -o '" +
                  (frames / "f_%02d.png").string() + "' >/dev/null 2>" + In("stderr.txt"));
        EXPECT_EQ(status, 1);
        const std::string said = ReadText(dir_ / "stderr.txt");
        EXPECT_NE(said.find("f_05.png"), std::string::npos) << said;
        EXPECT_FALSE(AnyPartialFile(frames));
        EXPECT_TRUE(fs::is_directory(frames / "f_05.png"));
    }
}

// A file-size limit and a full device: the write fails, the command says so and ends with
// status 1, and no file is left half-written.
TEST_F(JobsCommand, AFullDiskEndsTheCommandWithoutPartialFiles) {
    const std::string animate =
        Tool() +
        " animate --size 64x48 --quiet --frames 6 --key 0:mandel_magnification=0 "
        "--key 5:mandel_magnification=5 ";
    struct Row {
        const char* name;
        std::string command;
        const char* message;
    } rows[] = {
        // Each .argb frame is 12288 bytes, beyond a limit of 4 blocks.
        {"files, one process",
         "ulimit -f 4; " + animate + "--jobs 1 -o " + In("out/f_%d.argb") + " >/dev/null",
         "cannot write"},
        {"files, workers",
         "ulimit -f 4; " + animate + "--jobs 3 -o " + In("out/f_%d.argb") + " >/dev/null",
         "cannot write"},
        {"render, one process",
         "ulimit -f 4; " + Tool() + " render --size 64x48 -o " + In("out/r.argb") + " >/dev/null",
         "cannot write"},
        {"render, bands",
         "ulimit -f 4; " + Tool() + " render --size 64x48 --jobs 3 -o " + In("out/r.argb") +
             " >/dev/null",
         "cannot write"},
        {"raw video, one process", animate + "--jobs 1 --raw-video >/dev/full",
         "cannot write frame 0 to standard output"},
        {"raw video, workers", animate + "--jobs 3 --raw-video >/dev/full",
         "cannot write frame 0 to standard output"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(dir_ / "out");
        fs::create_directories(dir_ / "out");
        EXPECT_EQ(Shell("(" + r.command + ") 2>" + In("stderr.txt")), 1);
        const std::string said = ReadText(dir_ / "stderr.txt");
        EXPECT_NE(said.find(r.message), std::string::npos) << said;
        EXPECT_TRUE(fs::is_empty(dir_ / "out"));
    }
}

// Runs COMMAND through sh, its standard output into FILE, until FILE holds every one of WANTED
// or two minutes have passed, then ends it with TERM and waits for it; the seconds it ran.
double RunUntilShown(const std::string& command, const fs::path& file,
                     const std::vector<std::string>& wanted) {
    const std::string line = "exec " + command + " >'" + file.string() + "'";
    const char* argv[] = {"sh", "-c", line.c_str(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        ADD_FAILURE() << "cannot start " << line;
        return 0;
    }
    const auto shown = [&] {
        const std::string text = ReadText(file);
        for (const std::string& w : wanted) {
            if (text.find(w) == std::string::npos) return false;
        }
        return true;
    };
    while (!shown() && std::chrono::steady_clock::now() - start < std::chrono::minutes(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return seconds;
}

// The bar shows only on a terminal (`script` gives the command one), once a run has taken half
// a second. These runs take seconds to minutes (in a sanitizer build), and several seconds on
// the fastest machine (800x600 took under half a second on a quiet one): each is stopped once the
// bar has been drawn, however long that took on a busy machine; the same command without a
// terminal is then run that long and a second more, and says nothing.
TEST_F(JobsCommand, ProgressOnATerminalOnly) {
    struct Row {
        std::string command;
        const char* says;
        const char* also;
    } rows[] = {
        {Tool() +
             " animate --size 400x300 --frames 2000 --jobs 2 --param mandel_x=-0.743643887 "
             "--param mandel_y=0.131825904 --param mandel_escape_limit=30000 "
             "--key 0:mandel_magnification=9 --key 1999:mandel_magnification=10 -o " +
             In("f_%04d.argb"),
         " of 2000, ", " fps, "},
        {Tool() +
             " render --size 1600x1200 --jobs 2 --quality high --param oversample_method=2 "
             "--param oversample_factor=16 -o " +
             In("r.argb"),
         "band ", " of "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.command);
        const double seconds = RunUntilShown("script -qec \"" + r.command + "\" /dev/null",
                                             dir_ / "terminal.txt", {r.says, r.also, " left"});
        const std::string shown = ReadText(dir_ / "terminal.txt");
        EXPECT_NE(shown.find(r.says), std::string::npos) << shown;
        EXPECT_NE(shown.find(r.also), std::string::npos) << shown;
        EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
        Shell("timeout -k 2 " + std::to_string(static_cast<int>(seconds) + 1) + " " + r.command +
              " >/dev/null 2>" + In("stderr.txt"));
        EXPECT_EQ(ReadText(dir_ / "stderr.txt"), "");
    }
}

TEST_F(JobsCommand, UsageErrors) {
    const char* rows[] = {
        "render --size 8x8 --jobs 0",
        "render --size 8x8 --jobs 1025",
        "render --size 8x8 --jobs many",
        "animate --size 8x8 --frames 3 --jobs 0",
        "animate --size 8x8 --frames 3 --jobs -2",
    };
    for (const char* args : rows) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Zelvane(std::string(args) + " -o " + In("u_%d.png") + " >/dev/null"), 2);
    }
    EXPECT_TRUE(fs::is_empty(dir_)) << "a refused command writes nothing";
}

}  // namespace
}  // namespace zv::test
