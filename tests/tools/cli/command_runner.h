// Running the zelvane command as a child process, for the tests of the command under hostile
// conditions: arguments passed as they are (no shell), resource limits set in the child,
// standard error captured, and a directory of its own for each test.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/fresh_dir.h"

namespace zv::test {

// Limits for the child; 0 leaves one as it is.
struct Limits {
    std::uint64_t file_bytes = 0;     // the largest file it may write (RLIMIT_FSIZE)
    std::uint64_t address_space = 0;  // its whole address space (RLIMIT_AS)
};

// An address-space limit where one can be set: AddressSanitizer's shadow memory needs terabytes
// of address space, so a sanitized command runs without it (0).
inline std::uint64_t AddressLimit(std::uint64_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
    (void)bytes;
    return 0;
#else
    return bytes;
#endif
}

struct CommandResult {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string err;  // what it wrote to standard error
};

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Starts the command; standard input from stdin_path, standard output to stdout_path, standard
// error into err_path.
inline pid_t StartZelvane(const std::vector<std::string>& args, const Limits& limits,
                          const std::string& err_path, const std::string& stdin_path,
                          const std::string& stdout_path = "/dev/null") {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ZELVANE_TOOL_PATH));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child != 0) return child;
    const auto limit = [](int resource, std::uint64_t bytes) {
        if (bytes == 0) return;
        const rlimit r{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        if (setrlimit(resource, &r) != 0) _exit(126);
    };
    limit(RLIMIT_FSIZE, limits.file_bytes);
    limit(RLIMIT_AS, limits.address_space);
    signal(SIGXFSZ, SIG_IGN);  // a write past the file limit then fails with EFBIG
    if (!freopen(stdin_path.c_str(), "rb", stdin) || !freopen(stdout_path.c_str(), "wb", stdout) ||
        !freopen(err_path.c_str(), "wb", stderr)) {
        _exit(126);
    }
    execv(ZELVANE_TOOL_PATH, argv.data());
    _exit(127);
}

inline CommandResult Finish(pid_t child, const std::string& err_path) {
    CommandResult r;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    r.err = ReadText(err_path);
    std::filesystem::remove(err_path);
    return r;
}

inline std::string ErrPath(int n) {
    return (std::filesystem::temp_directory_path() /
            ("zelvane_err_" + std::to_string(getpid()) + "_" + std::to_string(n)))
        .string();
}

inline CommandResult RunZelvane(const std::vector<std::string>& args, const Limits& limits = {},
                                const std::string& stdin_path = "/dev/null",
                                const std::string& stdout_path = "/dev/null") {
    const std::string err = ErrPath(0);
    return Finish(StartZelvane(args, limits, err, stdin_path, stdout_path), err);
}

// Every command started before any is waited for, so that they run at the same time.
inline std::vector<CommandResult> RunZelvaneTogether(
    const std::vector<std::vector<std::string>>& commands) {
    std::vector<pid_t> children;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        children.push_back(
            StartZelvane(commands[i], {}, ErrPath(static_cast<int>(i) + 1), "/dev/null"));
    }
    std::vector<CommandResult> results;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        results.push_back(Finish(children[i], ErrPath(static_cast<int>(i) + 1)));
    }
    return results;
}

// A fresh directory for each test, removed after it.
class CommandDir : public FreshDirTest {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void WriteText(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                      std::filesystem::directory_iterator()));
    }
};

}  // namespace zv::test
