// Suites by name and version: the tables the host offers, which ones a test withholds, and how
// often each was acquired and released, so tests can prove the module gives back what it got.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "host/types.h"

namespace zv::sim {

class SuiteRegistry {
public:
    // Offers table under (name, version); replaces an earlier table.
    void Register(const std::string& name, std::int32_t version, const void* table);
    // A withheld suite answers every request with a null table.
    void Withhold(const std::string& name, std::int32_t version, bool withheld = true);
    // The code AcquireSuite returns although it hands out the table (a host that reports an error
    // while filling the pointer); 0 normally.
    void SetCodeWithTable(ErrCode code) { code_with_table_ = code; }

    // The host's AcquireSuite and ReleaseSuite, without fault injection.
    ErrCode Acquire(const char* name, std::int32_t version, const void** table);
    ErrCode Release(const char* name, std::int32_t version);
    // Counts a request that the host refuses before looking (an injected fault).
    void NoteRefusedRequest(const char* name, std::int32_t version);

    std::int64_t Acquired(const std::string& name, std::int32_t version) const;
    std::int64_t Released(const std::string& name, std::int32_t version) const;
    // Every request, refused ones included.
    std::int64_t Requests(const std::string& name, std::int32_t version) const;
    // Acquisitions not yet given back, over all suites; releases of suites never acquired.
    std::int64_t Outstanding() const;
    std::int64_t BadReleases() const { return bad_releases_; }
    void ResetCounts();

private:
    using Key = std::pair<std::string, std::int32_t>;
    struct Entry {
        const void* table = nullptr;
        bool withheld = false;
        std::int64_t requests = 0;
        std::int64_t acquired = 0;
        std::int64_t released = 0;
    };
    const Entry* Find(const std::string& name, std::int32_t version) const;

    std::map<Key, Entry> suites_;
    ErrCode code_with_table_ = 0;
    std::int64_t bad_releases_ = 0;
};

}  // namespace zv::sim
