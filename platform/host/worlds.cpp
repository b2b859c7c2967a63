// Image records of the simulated host.
#include "host/worlds.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "host/host_errors.h"

namespace zv::sim {

namespace {

constexpr ErrCode kOutOfMemory = 4;
constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Under AddressSanitizer every image comes from calloc, whose guard zones catch a write past the
// end of an image; a mapped block, rounded up to whole large pages, would hide it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedHeap = true;
#else
constexpr bool kSanitizedHeap = false;
#endif
#else
constexpr bool kSanitizedHeap = false;
#endif

// A block of at least `bytes`, zero, that starts on a large-page boundary and is a whole number
// of large pages long, so that every page of it may be a large one (calloc's large blocks start
// 16 bytes into a page and end anywhere: of an 8 MB image three pages in four were large, and the
// rest was a page fault every 4 KiB). *mapped is its size; null where the system has no such
// mapping or no memory.
unsigned char* MapLargePageBlock(std::size_t bytes, std::size_t* mapped) {
#if defined(__linux__)
    const std::size_t size = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    // One large page more than the block, so that an aligned start lies inside; the ends go back.
    void* p = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t begin = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = begin + size;
    if (begin > start) (void)munmap(p, begin - start);
    if (start + size + kLargePage > end) {
        (void)munmap(reinterpret_cast<void*>(end), start + size + kLargePage - end);
    }
    (void)madvise(reinterpret_cast<void*>(begin), size, MADV_HUGEPAGE);
    *mapped = size;
    return reinterpret_cast<unsigned char*>(begin);
#else
    (void)bytes;
    (void)mapped;
    return nullptr;
#endif
}

}  // namespace

void Worlds::FreePixels::operator()(unsigned char* p) const {
#if defined(__linux__)
    if (mapped != 0) {
        (void)munmap(p, mapped);
        return;
    }
#endif
    std::free(p);
}

void PreferLargePages(void* block, std::size_t bytes) {
#if defined(__linux__)
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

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
    std::unique_ptr<unsigned char, FreePixels> pixels;
    std::size_t mapped = 0;
    if (unsigned char* block = !kSanitizedHeap && bytes >= kLargePage
                                   ? MapLargePageBlock(bytes, &mapped)
                                   : nullptr) {
        pixels = std::unique_ptr<unsigned char, FreePixels>(block, FreePixels{mapped});
    } else {
        pixels = std::unique_ptr<unsigned char, FreePixels>(
            static_cast<unsigned char*>(std::calloc(bytes, 1)));
        if (pixels) PreferLargePages(pixels.get(), bytes);
    }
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

ErrCode Worlds::Dispose(World* world) {
    if (world == nullptr) return kHostErrBadArgument;
    const auto it = live_.find(world->data);
    if (it == live_.end()) return kHostErrBadArgument;
    live_.erase(it);
    *world = World{};
    return 0;
}

}  // namespace zv::sim
