// Host handles: a handle is the address of a master pointer that holds the block's address.
// Keeps every live handle so tests can prove nothing leaks; knows nothing of what blocks hold.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "host/types.h"

namespace zv::sim {

class HandleStore {
public:
    HandleStore() = default;
    HandleStore(const HandleStore&) = delete;
    HandleStore& operator=(const HandleStore&) = delete;
    ~HandleStore();

    // A new handle whose block holds size bytes of a fill pattern (never zeros: the module must
    // clear what it relies on). Null when memory cannot be had.
    HostHandle New(std::uint64_t size);
    // Null for a handle this store did not give out.
    void* Lock(HostHandle h);
    void Unlock(HostHandle h);
    // Unknown handles are counted in BadCalls(), never freed.
    void Dispose(HostHandle h);

    bool IsLive(HostHandle h) const { return live_.count(h) != 0; }
    // Locks not yet balanced by an unlock; 0 for a handle that is not live.
    int Locks(HostHandle h) const;
    // Live handles that are locked now, and handles disposed of while still locked: a host
    // counts locks, so every lock the module takes must be balanced before the handle goes.
    std::size_t LockedLive() const;
    std::int64_t DisposedLocked() const { return disposed_locked_; }
    std::size_t Live() const { return live_.size(); }
    std::uint64_t SizeOf(HostHandle h) const;
    std::int64_t BadCalls() const { return bad_calls_; }

    // Largest block the store hands out; larger requests fail like an exhausted host.
    static constexpr std::uint64_t kMaxBlock = std::uint64_t{1} << 30;
    static constexpr unsigned char kFill = 0xA5;

private:
    struct Block {
        std::unique_ptr<void*> master;  // the handle points here
        std::unique_ptr<unsigned char[]> bytes;
        std::uint64_t size = 0;
        int locks = 0;
    };
    std::map<HostHandle, Block> live_;
    std::int64_t bad_calls_ = 0;
    std::int64_t disposed_locked_ = 0;
};

}  // namespace zv::sim
