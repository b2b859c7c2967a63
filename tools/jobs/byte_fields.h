// Little-endian fields of the messages between the command and its workers: a writer that
// appends them and a reader that fails at the first read past the end. Knows no message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::tools::wire {

inline void Put(std::vector<unsigned char>* out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A text as its length in 4 bytes and its bytes.
inline void PutText(std::vector<unsigned char>* out, const std::string& text) {
    Put(out, text.size(), 4);
    out->insert(out->end(), text.begin(), text.end());
}

// Reads fields off bytes that outlive it; once a read runs past the end, every read gives 0 or
// nothing and Ok() is false.
class Reader {
public:
    Reader(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    explicit Reader(const std::vector<unsigned char>& bytes) : Reader(bytes.data(), bytes.size()) {}

    std::uint64_t Get(int bytes) {
        if (!ok_ || static_cast<std::size_t>(bytes) > size_ - at_) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t{bytes_[at_++]} << (8 * i);
        return v;
    }
    std::int32_t Int32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Get(4))); }
    std::int64_t Int64() { return static_cast<std::int64_t>(Get(8)); }
    std::string Text() {
        const std::uint64_t n = Get(4);
        if (!ok_ || n > size_ - at_) {
            ok_ = false;
            return {};
        }
        std::string text(bytes_ + at_, bytes_ + at_ + n);
        at_ += n;
        return text;
    }
    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && at_ == size_; }
    std::size_t At() const { return at_; }

private:
    const unsigned char* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace zv::tools::wire
