// Reads a fuzz input as a stream of small decisions. Past the end every read gives zeros, so
// any byte string, the empty one included, is a complete input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zv::fuzz {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Done() const { return pos_ >= size_; }

    std::uint8_t Byte() { return Done() ? 0 : data_[pos_++]; }

    // sizeof(T) raw bytes, zero-padded past the end: any bit pattern, NaNs included.
    template <typename T>
    T Raw() {
        unsigned char bytes[sizeof(T)] = {};
        for (auto& b : bytes) b = Byte();
        T v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }

    // One row of a table, chosen by the next byte.
    template <typename T, std::size_t N>
    const T& Pick(const T (&table)[N]) {
        return table[Byte() % N];
    }

    // A value from the table of notable values, or raw bytes when the choice lies past it.
    template <typename T, std::size_t N>
    T PickOrRaw(const T (&table)[N]) {
        const std::uint8_t choice = Byte();
        return choice < N ? table[choice] : Raw<T>();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace zv::fuzz
