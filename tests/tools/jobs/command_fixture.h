// Running the zelvane command through a POSIX shell as a user does, in a directory of its own
// per test, and reading back what it wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/fresh_dir.h"

namespace zv::test {

namespace fs = std::filesystem;

// The exit status of `zelvane ARGS` run by sh (ARGS may redirect); -1 if it did not exit.
// Its standard error goes to /dev/null unless ARGS sends it elsewhere first.
inline int Zelvane(const std::string& args) {
    const std::string command = std::string("'") + ZELVANE_TOOL_PATH + "' " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<unsigned char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const fs::path& path) {
    const std::vector<unsigned char> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Every file of a directory by name, with its bytes.
inline std::map<std::string, std::vector<unsigned char>> Files(const fs::path& dir) {
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return files;
}

class CommandTest : public FreshDirTest {
protected:
    // The quoted path of a file in the test's directory, for a command line.
    std::string In(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }
};

}  // namespace zv::test
