// Files the zelvane command writes: made whole in a temporary file beside the output, then
// renamed over it. The temporary file has a name no other file has, is created exclusively
// (never through a link, never over a file that exists), and is removed on every failure, so
// the old output stays as it was until the new one is complete. On POSIX systems a command ended
// by SIGINT, SIGTERM or SIGHUP (where their handling is the default) removes its temporary files
// before it ends.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zv::tools {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the temporary file unless Commit renamed it.
    ~OutputFile();

    // Creates the temporary file for `path` in its directory. False with a one-line reason.
    bool Open(const std::string& path, std::string* error);
    // Says that about `size` bytes are coming, so that the file system can give the file its
    // blocks at once (advice: where it cannot, nothing changes but the time). The file holds
    // what was written, however much that is.
    void Reserve(std::size_t size);
    // Appends bytes. False with the system's reason; the file is then given up.
    bool Write(const void* data, std::size_t size, std::string* error);
    // Closes the temporary file and renames it over the output. False with the system's reason,
    // the temporary file removed and the output as it was.
    bool Commit(std::string* error);

    // Closes the temporary file and gives it the first name from next_name() that no file has,
    // never replacing one (a hard link made where the name is free, or a rename that refuses to
    // replace), the temporary name then removed. *taken is the name given. False with the
    // system's reason, the temporary file removed; a name that exists is tried no further.
    bool CommitAsNew(const std::function<std::string()>& next_name, std::string* taken,
                     std::string* error);

    // The temporary file's name while it is open; for messages and tests.
    const std::string& TemporaryPath() const { return temp_; }

private:
    bool Close(std::string* error);
    bool Flush(std::string* error);
    bool WriteAll(const unsigned char* p, std::size_t size, std::string* error);
    void Abandon();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    int slot_ = -1;  // the signal handler's record of the temporary file, or -1
    std::size_t written_ = 0;   // bytes handed to the file so far
    std::size_t reserved_ = 0;  // the end of the blocks Reserve asked for, in bytes from 0
    std::vector<unsigned char> buffer_;  // writes are gathered into blocks of its capacity
};

// Writes the whole file through an OutputFile, or nothing. False with a one-line reason.
bool WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                         std::string* error);

}  // namespace zv::tools
