// The simulated host's suite services.
#include "sim/suite_registry.h"

#include "sim/host_errors.h"

namespace zv::sim {

// Each (name, version) pair has one entry holding its table, its withheld flag and its counts, and
// the calls below create it on first mention. Registering again changes only the table, so a suite
// withheld earlier stays withheld and its counts go on.
void SuiteRegistry::Register(const std::string& name, std::int32_t version, const void* table) {
    suites_[{name, version}].table = table;
}

void SuiteRegistry::Withhold(const std::string& name, std::int32_t version, bool withheld) {
    suites_[{name, version}].withheld = withheld;
}

// Clears *table before the other checks, so a refused caller never keeps an old pointer. Looking
// up an unknown suite creates its entry, which is how requests for suites never offered get
// counted.
ErrCode SuiteRegistry::Acquire(const char* name, std::int32_t version, const void** table) {
    if (table == nullptr) return kHostErrBadArgument;
    *table = nullptr;
    if (name == nullptr) return kHostErrBadArgument;
    Entry& e = suites_[{name, version}];
    ++e.requests;
    if (e.withheld || e.table == nullptr) return kHostErrNotProvided;
    *table = e.table;
    ++e.acquired;
    // Even when this code is an error the table was handed out and counted, so the caller still
    // owes a release.
    return code_with_table_;
}

void SuiteRegistry::NoteRefusedRequest(const char* name, std::int32_t version) {
    if (name != nullptr) ++suites_[{name, version}].requests;
}

ErrCode SuiteRegistry::Release(const char* name, std::int32_t version) {
    if (name == nullptr) {
        ++bad_releases_;
        return kHostErrBadArgument;
    }
    const auto it = suites_.find({name, version});
    // Releases can never exceed acquisitions: after two acquisitions a third release is refused
    // and counted as bad. This keeps each difference in Outstanding at zero or more, so one suite
    // cannot hide another's leak.
    if (it == suites_.end() || it->second.released >= it->second.acquired) {
        ++bad_releases_;
        return kHostErrBadArgument;
    }
    ++it->second.released;
    return 0;
}

const SuiteRegistry::Entry* SuiteRegistry::Find(const std::string& name,
                                                std::int32_t version) const {
    const auto it = suites_.find({name, version});
    return it == suites_.end() ? nullptr : &it->second;
}

std::int64_t SuiteRegistry::Acquired(const std::string& name, std::int32_t version) const {
    const Entry* e = Find(name, version);
    return e != nullptr ? e->acquired : 0;
}

std::int64_t SuiteRegistry::Released(const std::string& name, std::int32_t version) const {
    const Entry* e = Find(name, version);
    return e != nullptr ? e->released : 0;
}

std::int64_t SuiteRegistry::Requests(const std::string& name, std::int32_t version) const {
    const Entry* e = Find(name, version);
    return e != nullptr ? e->requests : 0;
}

std::int64_t SuiteRegistry::Outstanding() const {
    std::int64_t n = 0;
    for (const auto& [key, e] : suites_) n += e.acquired - e.released;
    return n;
}

// Tables and withheld flags stay. Call it with no suite held, since a later release of one
// acquired before would count as bad.
void SuiteRegistry::ResetCounts() {
    for (auto& [key, e] : suites_) e.requests = e.acquired = e.released = 0;
    bad_releases_ = 0;
}

}  // namespace zv::sim
