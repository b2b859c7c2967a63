// Image records of the simulated host.
#include "sim/worlds.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "sim/host_errors.h"

namespace zv::sim {

namespace {

constexpr ErrCode kOutOfMemory = 4;

}  // namespace

ErrCode Worlds::New(std::int32_t width, std::int32_t height, std::int32_t flags, World* world) {
    if (world == nullptr) return kHostErrBadArgument;
    *world = World{};
    if (width <= 0 || height <= 0 || (flags & ~kNewWorldFlagDeep) != 0) {
        return kHostErrBadArgument;
    }
    if (width > kMaxSide || height > kMaxSide) return kOutOfMemory;
    const std::int32_t pixel_bytes = (flags & kNewWorldFlagDeep) != 0 ? 8 : 4;
    const std::int32_t stride = width * pixel_bytes + layout_.row_padding;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    // Zero from calloc, which takes large blocks straight from the system: pages are made as
    // they are first written (or all at once by MakePages), in the system's small pages, and a
    // band of rows touches only its own. Large pages are slow to touch the first time where the
    // system must make them anew (a virtual machine that gives freed memory back to its host); the
    // measurements are in docs/performance-log.md.
    std::unique_ptr<unsigned char, FreePixels> pixels(
        static_cast<unsigned char*>(std::calloc(bytes, 1)));
    if (!pixels) return kOutOfMemory;

    world->flags = (flags & kNewWorldFlagDeep) != 0 ? kWorldFlagDeep : 0;
    world->width = width;
    world->height = height;
    world->extent = Rect{0, 0, width, height};
    if (layout_.bottom_up) {
        world->data = pixels.get() + static_cast<std::size_t>(stride) * (height - 1);
        world->row_bytes = -stride;
    } else {
        world->data = pixels.get();
        world->row_bytes = stride;
    }
    live_.emplace(world->data, std::move(pixels));
    ++made_;
    return 0;
}

void Worlds::MakePages(const World& world) const {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto it = live_.find(world.data);
    if (it == live_.end()) return;
    const long page_size = sysconf(_SC_PAGESIZE);
    if (page_size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(page_size);
    const std::size_t stride = static_cast<std::size_t>(
        world.row_bytes < 0 ? -static_cast<std::int64_t>(world.row_bytes) : world.row_bytes);
    const auto start = reinterpret_cast<std::uintptr_t>(it->second.get());
    const std::uintptr_t end = start + stride * static_cast<std::size_t>(world.height);
    // Whole pages only: the partial ones at the ends may hold other memory of the process.
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = end & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)world;
#endif
}

ErrCode Worlds::Dispose(World* world) {
    if (world == nullptr) return kHostErrBadArgument;
    const auto it = live_.find(world->data);
    if (it == live_.end()) return kHostErrBadArgument;
    live_.erase(it);
    *world = World{};
    return 0;
}

}  // namespace zv::sim
