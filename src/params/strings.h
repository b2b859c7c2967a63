// Lookup of string-table entries through the cache that module setup created, and the entry
// numbers that code outside the table fetches.
#pragma once

#include <cstdint>

#include "host/records.h"

namespace zv {

// Entry numbers of the string table that code fetches by name.
enum StringEntry : std::int32_t {
    STR_ABOUT = 0,
    STR_EMPTY = 1,
    STR_LOAD_APP_SUITE = 29,
    STR_RELEASE_APP_SUITE = 30,
    STR_LOAD_HELPER_SUITE = 31,
    STR_RELEASE_HELPER_SUITE = 32,
};

// GlobalData: one per loaded module, in an 8-byte host handle from module setup to teardown.
struct GlobalData {
    Kel_ZLStrCache_Opaque* string_cache;
};
static_assert(sizeof(GlobalData) == 8);

// Text of entry n, owned by the cache until module teardown. Needs a successful module setup.
const char* LookupString(const InData& in, std::int32_t entry);

}  // namespace zv
