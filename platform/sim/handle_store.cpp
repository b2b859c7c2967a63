// The simulated host's handle memory.
#include "sim/handle_store.h"

#include <cstring>
#include <new>

namespace zv::sim {

// Simulates handle memory, where a handle is the address of a master pointer that in turn points
// to the bytes. The live_ map owns both allocations under the handle, so erasing an entry frees
// them together. Lock, Unlock and Dispose look the handle up before using it and count unknown
// ones as bad calls.
HandleStore::~HandleStore() = default;

HostHandle HandleStore::New(std::uint64_t size) {
    if (size > kMaxBlock) return nullptr;
    Block block;
    // One byte at least, so that a zero-size handle still has a distinct, valid block.
    block.bytes.reset(new (std::nothrow) unsigned char[size == 0 ? 1 : size]);
    block.master.reset(new (std::nothrow) void*(block.bytes.get()));
    if (!block.bytes || !block.master) return nullptr;
    std::memset(block.bytes.get(), kFill, size == 0 ? 1 : size);
    block.size = size;
    // Taken before the move empties block; the master pointer's own address does not change.
    const HostHandle h = block.master.get();
    live_.emplace(h, std::move(block));
    return h;
}

void* HandleStore::Lock(HostHandle h) {
    const auto it = live_.find(h);
    if (it == live_.end()) {
        ++bad_calls_;
        return nullptr;
    }
    // Locks nest, so each one needs its own Unlock.
    ++it->second.locks;
    return *h;
}

void HandleStore::Unlock(HostHandle h) {
    const auto it = live_.find(h);
    if (it == live_.end() || it->second.locks == 0) {
        ++bad_calls_;
        return;
    }
    --it->second.locks;
}

void HandleStore::Dispose(HostHandle h) {
    const auto it = live_.find(h);
    if (it == live_.end()) {
        ++bad_calls_;
        return;
    }
    // A block disposed while locked is counted, yet still freed.
    if (it->second.locks != 0) ++disposed_locked_;
    live_.erase(it);
}

int HandleStore::Locks(HostHandle h) const {
    const auto it = live_.find(h);
    return it == live_.end() ? 0 : it->second.locks;
}

// Counts blocks, not locks: one handle locked three times adds 1.
std::size_t HandleStore::LockedLive() const {
    std::size_t n = 0;
    for (const auto& [h, block] : live_) n += block.locks != 0 ? 1 : 0;
    return n;
}

// Gives the size asked for, so a zero-size handle and an unknown one both answer 0.
std::uint64_t HandleStore::SizeOf(HostHandle h) const {
    const auto it = live_.find(h);
    return it == live_.end() ? 0 : it->second.size;
}

}  // namespace zv::sim
