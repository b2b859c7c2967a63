// Image records of the simulated host.
#include "host/worlds.h"

#include "host/host_errors.h"

namespace zv::sim {

namespace {
constexpr ErrCode kOutOfMemory = 4;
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
    auto pixels = std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[bytes]());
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
