// What the tests of the plug-in in real hosts share: running a tool, reading its output, the
// environment a host needs to load this build's plug-in, and melt run again when it misfires.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zv::test {

namespace fs = std::filesystem;

inline bool Installed(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

inline int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<unsigned char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the hosts see Debian's own frei0r effects beside ours. Not with the sanitizer runtime
// preloaded: melt then hangs while it loads them (seen with Debian 12's frei0r-plugins, with
// melt's own colour producer as with ours).
#ifdef ZELVANE_HOST_PRELOAD
inline constexpr bool kSystemPlugins = false;
#else
inline constexpr bool kSystemPlugins = true;
#endif

// What a host needs in its environment to load this build's plug-in: FREI0R_PATH as a list that
// keeps the system's directory, as the documents tell users to set it. A sanitizer build's
// plug-in needs the sanitizer runtime loaded before the host's own libraries.
inline std::string HostEnvironment() {
    std::string env = std::string("FREI0R_PATH='") + ZELVANE_FREI0R_DIR +
                      (kSystemPlugins ? ":/usr/lib/frei0r-1' " : "' ");
#ifdef ZELVANE_HOST_PRELOAD
    env += "LD_PRELOAD='" ZELVANE_HOST_PRELOAD "' ASAN_OPTIONS=detect_leaks=0 ";
#endif
    return env;
}

// melt ARGS, which write OUTPUT (a file, or the first of a numbered sequence), in the host's
// environment and ENV; melt's exit status. On a busy machine melt now and then ends with status 0
// having written nothing, or never ends: its main loop races the start of its consumer's
// thread (seen about once in a hundred runs, 60 at a time, with melt's own colour producer as
// well as with ours). Such a run, and only such a run, is made again, three times at most; a
// plug-in that never gives melt a frame still fails, and what the frames hold is checked as
// before.
inline int Melt(const std::string& args, const fs::path& output, const std::string& env = "") {
    constexpr int kAttempts = 3;
    int status = -1;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        fs::remove(output);
        status = Shell(HostEnvironment() + env + "timeout -k 10 120 melt " + args);
        std::error_code ec;
        const bool wrote = fs::file_size(output, ec) > 0 && !ec;
        const bool hung = status == 124 || status == 137;
        if (!hung && !(status == 0 && !wrote)) break;
        std::printf("melt %s%s\n",
                    hung ? "did not end within 120 s" : "ended with status 0 but wrote nothing",
                    attempt < kAttempts ? "; running it again" : "");
    }
    return status;
}

// Pixels that differ, as "N of M pixels differ" for a failure message.
inline int DifferingPixels(const std::vector<unsigned char>& a,
                           const std::vector<unsigned char>& b) {
    int n = 0;
    for (std::size_t i = 0; i + 4 <= a.size() && i + 4 <= b.size(); i += 4) {
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
    }
    return n;
}

// `zelvane render --size WxH ARGS`, its file in DIR, with its pixels in a frei0r frame's channel
// order, red, green, blue, alpha; empty if the command fails.
inline std::vector<unsigned char> ZelvaneRgba(const fs::path& dir, int width, int height,
                                              const std::string& args) {
    const fs::path file = dir / "render.argb";
    fs::remove(file);
    const std::string render = std::string("'") + ZELVANE_TOOL_PATH + "' render --quiet --size " +
                               std::to_string(width) + "x" + std::to_string(height) + " " + args +
                               " -o '" + file.string() + "' >/dev/null";
    if (Shell(render) != 0) {
        ADD_FAILURE() << render;
        return {};
    }
    std::vector<unsigned char> rgba = ReadFile(file);
    for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        const unsigned char alpha = rgba[i];
        rgba[i] = rgba[i + 1];
        rgba[i + 1] = rgba[i + 2];
        rgba[i + 2] = rgba[i + 3];
        rgba[i + 3] = alpha;
    }
    return rgba;
}

}  // namespace zv::test
