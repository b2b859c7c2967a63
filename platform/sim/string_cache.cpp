// Reading a module's string table and expanding the host's text tokens.
#include "sim/string_cache.h"

#include <chrono>
#include <cstring>

#include "sim/host_errors.h"

namespace zv::sim {
namespace {

// More entries than this means the descriptor is not a string table.
constexpr std::uint64_t kMaxEntries = 10000;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// The year in UTC, since the system clock is cut to whole days with no time zone applied.
int CurrentYear() {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return static_cast<int>(std::chrono::year_month_day(today).year());
}

// The last record has a null key, all bits set in the first two reserved fields and zero in the
// third. Text records have zero in all three, so neither kind passes for the other.
bool IsTerminator(const StringTableEntry& e) {
    return e.key == nullptr && e.reserved1 == kAllOnes && e.reserved2 == kAllOnes &&
           e.reserved3 == 0;
}

// "PREFIXdddd=" gives dddd; -1 for any other form.
std::int32_t EntryNumber(const std::string& key) {
    // The size test guarantees four digits and the "=" after the prefix, so the indexing below
    // stays in range. A key with 0042= after the prefix gives 42, while 42= or 00420= gives -1.
    const std::size_t prefix = std::strlen(kStringKeyPrefix);
    if (key.compare(0, prefix, kStringKeyPrefix) != 0 || key.size() < prefix + 5) return -1;
    std::int32_t n = 0;
    for (std::size_t i = prefix; i < prefix + 4; ++i) {
        if (key[i] < '0' || key[i] > '9') return -1;
        n = n * 10 + (key[i] - '0');
    }
    return key[prefix + 4] == '=' ? n : -1;
}

}  // namespace

// One pass from left to right, and replacement text is not scanned again. "^^#{cr}" becomes a
// caret and a line break, and "^^^" becomes two carets: one from the pair, one copied as it
// stands.
std::string ExpandStringTokens(const std::string& text, int year) {
    struct Token {
        const char* from;
        std::string to;
    };
    const Token tokens[] = {
        {"^^", "^"},
        {"#{cr}", "\n"},
        {"#{copy}", "\xC2\xA9"},
        {"#{rsquo}", "\xE2\x80\x99"},
        {"{{*CopyYear*}}", std::to_string(year)},
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool matched = false;
        for (const Token& t : tokens) {
            const std::size_t len = std::strlen(t.from);
            // compare shortens the range at the end of the text, so a token cut off there does not
            // match and is copied character by character.
            if (text.compare(i, len, t.from) == 0) {
                out += t.to;
                i += len;
                matched = true;
                break;
            }
        }
        if (!matched) out += text[i++];
    }
    return out;
}

StringCache::StringCache() : year_(CurrentYear()) {}
StringCache::~StringCache() = default;

// Checks and fills in one pass, so on failure the table may be partly filled and the caller must
// discard it. The year is fixed into the texts here; a later SetCopyYear affects only caches built
// afterwards.
ErrCode StringCache::Build(const StringTableDescriptor* d, Table* table) {
    if (d == nullptr || d->name == nullptr || d->entries == nullptr || d->count == 0 ||
        d->count > kMaxEntries || d->reserved != 0) {
        return kHostErrBadStringTable;
    }
    // Stops before the last record, which must be the terminator: a count of 3 means two texts and
    // one end record.
    for (std::uint64_t i = 0; i + 1 < d->count; ++i) {
        const StringTableEntry& e = d->entries[i];
        if (e.key == nullptr || e.reserved1 != 0 || e.reserved2 != 0 || e.reserved3 != 0) {
            return kHostErrBadStringTable;
        }
        const std::string key = e.key;
        const std::int32_t n = EntryNumber(key);
        // A repeated number is refused, as a second text would silently replace the first.
        if (n < 0 || table->raw.count(n) != 0) return kHostErrBadStringTable;
        table->raw[n] = key;
        table->expanded[n] = ExpandStringTokens(key.substr(key.find('=') + 1), year_);
    }
    if (!IsTerminator(d->entries[d->count - 1])) return kHostErrBadStringTable;
    return 0;
}

ErrCode StringCache::Create(Kel_ZLStrCache_Opaque** cache, std::int32_t selector,
                            const void* module_base) {
    // Recorded before any check, so failed calls can be inspected too.
    last_base_ = module_base;
    last_selector_ = selector;
    if (cache == nullptr) return kHostErrBadArgument;
    auto table = std::make_unique<Table>();
    // The variable carries the descriptor in and the cache out, so it is read here before being
    // overwritten.
    const ErrCode code = Build(reinterpret_cast<const StringTableDescriptor*>(*cache), table.get());
    if (code != 0) {
        *cache = nullptr;
        return code;
    }
    // A copy, so RawKey still answers after the cache is released. A failed creation leaves the
    // previous copy in place.
    last_ = *table;
    *cache = reinterpret_cast<Kel_ZLStrCache_Opaque*>(table.get());
    // The table's own address is the handle and the map key. std::move only casts here, so get()
    // still sees the pointer whichever argument is evaluated first.
    live_.emplace(table.get(), std::move(table));
    return 0;
}

// The pointer returned for a known entry belongs to the cache and is valid until that cache is
// released.
const char* StringCache::Load(Kel_ZLStrCache_Opaque* cache, std::int32_t entry) {
    const auto it = live_.find(cache);
    if (it == live_.end()) {
        ++bad_calls_;
        return "";
    }
    const auto text = it->second->expanded.find(entry);
    if (text == it->second->expanded.end()) {
        ++bad_calls_;
        return "";
    }
    return text->second.c_str();
}

void StringCache::Release(Kel_ZLStrCache_Opaque** cache) {
    // A null *cache is not a key in live_, so releasing the same variable twice counts as a bad
    // call.
    if (cache == nullptr || live_.erase(*cache) == 0) {
        ++bad_calls_;
        return;
    }
    *cache = nullptr;
}

const std::string* StringCache::RawKey(std::int32_t entry) const {
    const auto it = last_.raw.find(entry);
    return it == last_.raw.end() ? nullptr : &it->second;
}

}  // namespace zv::sim
