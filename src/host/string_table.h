// The layout of the static string table that the host's string cache reads from the module
// image. Fixed format: 64-bit pointers, little-endian, 32-byte records.
#pragma once

#include <cstdint>

struct Kel_ZLStrCache_Opaque;  // the support library's localized-string cache

struct StringTableEntry {
    const char* key;          // "$$$/KZ/Zelvane/LStr/NNNN=English text"; null in the terminator
    std::uint64_t reserved1;  // 0; all-ones in the terminator
    std::uint64_t reserved2;  // 0; all-ones in the terminator
    std::uint64_t reserved3;  // 0
};
static_assert(sizeof(StringTableEntry) == 32);

struct StringTableDescriptor {
    const char* name;                 // "VEXO_Zelvane"
    std::uint64_t count;              // entries including the terminator
    const StringTableEntry* entries;
    std::uint64_t reserved;           // 0
};
static_assert(sizeof(StringTableDescriptor) == 32);

// The selector that module setup hands to CreateStringCache.
constexpr std::int32_t kStringCacheSelector = 5034;
