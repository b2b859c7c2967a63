// The output writer: a fresh temporary file beside the output, renamed over it when whole.
#include "imageio/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#endif

#include "text/quoted.h"

namespace zv::tools {
namespace {

constexpr std::size_t kBlock = 1 << 16;
constexpr int kNameTries = 64;

#if defined(_WIN32)
int CreateExclusive(const std::filesystem::path& p) {
    // _O_EXCL fails on any existing name, a link included.
    return _wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
long WriteSome(int fd, const unsigned char* p, std::size_t n) {
    return _write(fd, p, static_cast<unsigned>(n < (1u << 30) ? n : (1u << 30)));
}
int CloseFile(int fd) { return _close(fd); }
// The C runtime's rename never replaces a file; 0, or the error number.
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (_wrename(std::filesystem::path(from).c_str(), std::filesystem::path(to).c_str()) == 0) {
        return 0;
    }
    const int e = errno;
    return e == EACCES && std::filesystem::exists(to) ? EEXIST : e;
}
void ReserveBlocks(int, std::size_t, std::size_t) {}
void TrimTo(int, std::size_t) {}
#else
int CreateExclusive(const std::filesystem::path& p) {
    // O_EXCL fails on any existing name, a dangling link included; O_NOFOLLOW says the same
    // twice, for systems that read O_EXCL loosely.
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
long WriteSome(int fd, const unsigned char* p, std::size_t n) { return ::write(fd, p, n); }
int CloseFile(int fd) { return ::close(fd); }
// A hard link fails on a name that exists, whatever it is; the temporary name then goes. Where the
// file system has no hard links, a rename that refuses to replace. 0, or the error number.
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) != 0) {
        const int e = errno;
#if defined(__linux__) && defined(RENAME_NOREPLACE)
        if (e == EPERM || e == EOPNOTSUPP || e == ENOSYS) {
            return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0
                       ? 0
                       : errno;
        }
#endif
        return e;
    }
    (void)::unlink(from.c_str());
    return 0;
}
// Blocks for [from, from + size) now, the file's size unchanged. Where blocks are allocated only
// at writeback (ext4's delayed allocation), a file renamed over another is written out inside the
// rename, in the command's time (its guard against an empty file after a crash); a file whose
// blocks exist already has nothing to allocate there and goes to disk with the kernel's
// writeback. Failure (no such call on the file system, no space) leaves it to the writes.
void ReserveBlocks(int fd, std::size_t from, std::size_t size) {
#if defined(__linux__)
    (void)fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(size));
#else
    (void)fd;
    (void)from;
    (void)size;
#endif
}
// Gives back blocks reserved beyond the end of what was written; the contents stay.
void TrimTo(int fd, std::size_t size) { (void)::ftruncate(fd, static_cast<off_t>(size)); }
#endif

// Eight hex digits that differ from one call, and one process, to the next.
std::string RandomTag() {
    static std::mt19937_64 generator = [] {
        std::random_device device;
        return std::mt19937_64((static_cast<std::uint64_t>(device()) << 32) ^ device());
    }();
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08lx", static_cast<unsigned long>(generator() & 0xFFFFFFFFu));
    return tag;
}

#if defined(_WIN32)
int Arm(const std::string&) { return -1; }
void Disarm(int) {}
struct SignalsHeld {
    SignalsHeld() {}
    ~SignalsHeld() {}  // user-provided, so that holding one is not an unused variable
};
#else
// The temporary files open now, for the signal handler: a few slots of fixed size, claimed and
// given back with lock-free atomics, which a handler may read.
struct Slot {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a temporary file's name
    char path[4096];
};
Slot g_slots[16];

extern "C" void RemoveTemporariesAndEnd(int signal_number) {
    for (Slot& slot : g_slots) {
        if (slot.state.load() == 2) (void)unlink(slot.path);
    }
    std::signal(signal_number, SIG_DFL);
    (void)std::raise(signal_number);
}

// Once per process, for the signals whose handling is still the default: a command that is
// interrupted while it writes leaves no temporary file. Ignored or handled signals stay so.
void InstallHandlers() {
    static const bool installed = [] {
        for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction now {};
            if (sigaction(signal_number, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) {
                continue;
            }
            struct sigaction cleanup {};
            cleanup.sa_handler = RemoveTemporariesAndEnd;
            sigemptyset(&cleanup.sa_mask);
            (void)sigaction(signal_number, &cleanup, nullptr);
        }
        return true;
    }();
    (void)installed;
}

int Arm(const std::string& path) {
    if (path.size() >= sizeof g_slots[0].path) return -1;
    InstallHandlers();
    for (int i = 0; i < static_cast<int>(std::size(g_slots)); ++i) {
        int free = 0;
        if (!g_slots[i].state.compare_exchange_strong(free, 1)) continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        g_slots[i].state.store(2);
        return i;
    }
    return -1;  // more files at once than slots: this one is not removed on a signal
}

void Disarm(int slot) {
    if (slot >= 0) g_slots[slot].state.store(0);
}

// Holds back the signals that remove temporary files while one is created and armed, so that
// none can end the command between the two and leave the new file behind.
class SignalsHeld {
public:
    SignalsHeld() {
        InstallHandlers();
        sigset_t held;
        sigemptyset(&held);
        for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal_number);
        (void)pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~SignalsHeld() { (void)pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};
#endif

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Abandon() {
    if (fd_ >= 0) (void)CloseFile(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
    }
    Disarm(slot_);
    slot_ = -1;
    temp_.clear();
    written_ = 0;
    reserved_ = 0;
}

bool OutputFile::Open(const std::string& path, std::string* error) {
    Abandon();
    path_ = path;
    buffer_.clear();
    buffer_.reserve(kBlock);
    // The name stays in the output's directory, so that the rename never crosses file systems.
    for (int i = 0; i < kNameTries; ++i) {
        const std::string candidate = path + "." + RandomTag() + ".part";
        const SignalsHeld held;
        const int fd = CreateExclusive(candidate);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = candidate;
            slot_ = Arm(temp_);
            return true;
        }
        if (errno != EEXIST) {
            *error = "cannot create " + Quoted(candidate) + ": " + std::strerror(errno);
            return false;
        }
    }
    *error = "cannot create a temporary file beside " + Quoted(path) + ": every name tried exists";
    return false;
}

void OutputFile::Reserve(std::size_t size) {
    if (fd_ < 0 || size == 0) return;
    const std::size_t from = written_ + buffer_.size();
    ReserveBlocks(fd_, from, size);
    reserved_ = std::max(reserved_, from + size);
}

bool OutputFile::Flush(std::string* error) {
    if (!WriteAll(buffer_.data(), buffer_.size(), error)) return false;
    buffer_.clear();
    return true;
}

bool OutputFile::WriteAll(const unsigned char* p, std::size_t left, std::string* error) {
    while (left > 0) {
        const long n = WriteSome(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = "cannot write " + Quoted(temp_) + ": " +
                     (n < 0 ? std::strerror(errno) : "nothing was written");
            Abandon();
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        written_ += static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::Write(const void* data, std::size_t size, std::string* error) {
    if (fd_ < 0) {
        *error = "cannot write " + Quoted(path_) + ": the file is not open";
        return false;
    }
    const auto* p = static_cast<const unsigned char*>(data);
    // A piece of a block or more goes to the file as it lies, in one call, after what the
    // buffer holds: a whole image written at once is not copied through the buffer.
    if (size >= kBlock) return Flush(error) && WriteAll(p, size, error);
    while (size > 0) {
        const std::size_t n = std::min(size, kBlock - buffer_.size());
        buffer_.insert(buffer_.end(), p, p + n);
        p += n;
        size -= n;
        if (buffer_.size() == kBlock && !Flush(error)) return false;
    }
    return true;
}

bool OutputFile::Close(std::string* error) {
    if (fd_ < 0) {
        *error = "cannot write " + Quoted(path_) + ": the file is not open";
        return false;
    }
    if (!Flush(error)) return false;
    if (reserved_ > written_) TrimTo(fd_, written_);
    const int closed = CloseFile(fd_);
    fd_ = -1;
    if (closed != 0) {
        *error = "cannot write " + Quoted(temp_) + ": " + std::strerror(errno);
        Abandon();
        return false;
    }
    return true;
}

bool OutputFile::CommitAsNew(const std::function<std::string()>& next_name, std::string* taken,
                             std::string* error) {
    if (!Close(error)) return false;
    for (int i = 0; i < kNameTries; ++i) {
        const std::string name = next_name();
        const int made = MoveWithoutReplacing(temp_, name);
        if (made == 0) {
            Disarm(slot_);
            slot_ = -1;
            temp_.clear();
            *taken = name;
            return true;
        }
        if (made != EEXIST) {
            *error = "cannot give " + Quoted(temp_) + " the name " + Quoted(name) + ": " +
                     std::strerror(made);
            Abandon();
            return false;
        }
    }
    *error = "cannot name " + Quoted(temp_) + ": every name tried exists";
    Abandon();
    return false;
}

bool OutputFile::Commit(std::string* error) {
    if (!Close(error)) return false;
    // A rename replaces the output in one step: a reader sees the old file or the new one.
    std::error_code ec;
    std::filesystem::rename(temp_, path_, ec);
    if (ec) {
        *error = "cannot rename " + Quoted(temp_) + " to " + Quoted(path_) + ": " + ec.message();
        Abandon();
        return false;
    }
    Disarm(slot_);
    slot_ = -1;
    temp_.clear();
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                         std::string* error) {
    OutputFile file;
    return file.Open(path, error) && file.Write(bytes.data(), bytes.size(), error) &&
           file.Commit(error);
}

}  // namespace zv::tools
