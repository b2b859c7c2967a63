// The host's localized-string cache: built from the string table that a module describes with
// its descriptor, read exactly in the fixed layout (64-bit pointers, 32-byte records). Serves
// the English text of each entry with the host's tokens expanded. Knows no entry's meaning.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "host/string_table.h"
#include "host/types.h"

namespace zv::sim {

// The key form every entry must have: this prefix, four decimal digits, "=", the English text.
inline constexpr char kStringKeyPrefix[] = "$$$/KZ/Zelvane/LStr/";

// "^^" -> "^", "#{cr}" -> "\n", "#{copy}" -> "©", "#{rsquo}" -> "’", "{{*CopyYear*}}" -> year.
std::string ExpandStringTokens(const std::string& text, int year);

class StringCache {
public:
    StringCache();
    StringCache(const StringCache&) = delete;
    StringCache& operator=(const StringCache&) = delete;
    ~StringCache();

    // *cache holds the descriptor's address on entry. On success it holds a new cache and the
    // result is 0; on failure the result is a host code and *cache is null.
    ErrCode Create(Kel_ZLStrCache_Opaque** cache, std::int32_t selector, const void* module_base);
    // The expanded text of the entry; "" (and a bad call counted) for an unknown cache or entry.
    const char* Load(Kel_ZLStrCache_Opaque* cache, std::int32_t entry);
    // Frees the cache and nulls *cache; unknown caches are counted as bad calls.
    void Release(Kel_ZLStrCache_Opaque** cache);

    // Whether a failed creation (an injected fault) still leaves a cache in the variable, as a
    // host may; the module must then release it.
    void SetLeaveCacheOnFailure(bool leave) { leave_on_failure_ = leave; }
    bool LeaveCacheOnFailure() const { return leave_on_failure_; }

    std::size_t Live() const { return live_.size(); }
    std::int64_t BadCalls() const { return bad_calls_; }
    const void* LastModuleBase() const { return last_base_; }
    std::int32_t LastSelector() const { return last_selector_; }
    // Raw key text of entry n as the module holds it (before expansion), from the last Create.
    const std::string* RawKey(std::int32_t entry) const;

    void SetCopyYear(int year) { year_ = year; }
    int CopyYear() const { return year_; }

private:
    struct Table {
        std::map<std::int32_t, std::string> raw;       // whole key text
        std::map<std::int32_t, std::string> expanded;  // text after "=", tokens expanded
    };
    ErrCode Build(const StringTableDescriptor* descriptor, Table* table);

    std::map<const void*, std::unique_ptr<Table>> live_;
    Table last_;
    std::int64_t bad_calls_ = 0;
    const void* last_base_ = nullptr;
    std::int32_t last_selector_ = 0;
    int year_;
    bool leave_on_failure_ = false;
};

}  // namespace zv::sim
