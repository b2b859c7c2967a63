// Writing a file whole or not at all.
#include "image_buffer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace zv::tools {

// Writes to a ".part" file beside the target and renames it over the path once complete, so a
// failed write leaves an existing target as it was.
bool WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                         std::string* error) {
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        *error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only here, so a full disk can show up first as a failed
    // close.
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (!written || !closed) {
        *error = "cannot write " + temp;
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        *error = "cannot rename " + temp + " to " + path + ": " + ec.message();
        // This call overwrites ec, so the message is built first.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace zv::tools
