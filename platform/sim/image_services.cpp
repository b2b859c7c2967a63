// The image callbacks of the simulated host. Each counts itself with the fault injector first;
// the work is done by Worlds, PixelIteration and FillRectInWorld.
#include "sim/image_services.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "host/suites.h"
#include "sim/fill_matte.h"
#include "sim/host_errors.h"
#include "sim/sim_host.h"

namespace zv::sim {
namespace {

// Provides the callbacks through which a module makes, gives back, iterates and fills images, and
// builds the layer and output images of a frame. A callback finds the host through
// SimHost::Current(), logs the call, lets the fault injector answer in its place, checks arguments
// and only then passes the work on. The module's images and the frame's live in separate Worlds of
// the state that Images returns, so each is given back through the one that made it.
SimHost& H() { return SimHost::Current(); }

// A pass is logged with its destination as the subject and its source beside it.
void NoteIteration(SimHost& h, HostCall kind, const World* src, const World* dst) {
    CallLog& log = h.Calls();
    // Add's result picks out the new entry, so the source can be set on it; with the log off,
    // neither call is made.
    if (log.On()) log.At(log.Add(kind, dst)).source = src;
}

ErrCode NewWorldCb(EffectRef effect, std::int32_t width, std::int32_t height, std::int32_t flags,
                   World* world) {
    SimHost& h = H();
    h.Calls().Note(HostCall::NewWorld, world, {}, flags);
    if (ErrCode code = 0; h.Faults().Take(HostCall::NewWorld, &code)) {
        // An injected failure makes no image, so the record is reset and the caller finds nothing
        // left in it from before.
        if (world != nullptr) *world = World{};
        return code;
    }
    // By now the call has been logged and offered to the injector, so an injected code wins over
    // this one.
    if (effect != h.Effect()) return kHostErrBadArgument;
    return Images(h).module_worlds.New(width, height, flags, world);
}

ErrCode DisposeWorldCb(EffectRef effect, World* world) {
    SimHost& h = H();
    h.Calls().Note(HostCall::DisposeWorld, world);
    if (ErrCode code = 0; h.Faults().Take(HostCall::DisposeWorld, &code)) {
        // The image is given back all the same; the host only reports trouble.
        (void)Images(h).module_worlds.Dispose(world);
        // The result of the disposal is dropped, so the caller gets the injected code whatever
        // Dispose answered.
        return code;
    }
    if (effect != h.Effect()) return kHostErrBadArgument;
    return Images(h).module_worlds.Dispose(world);
}

ErrCode IteratePixels8Cb(InData* in, std::int32_t base, std::int32_t total, World* src,
                         const Rect* area, void* refcon, PixelFunc8 func, World* dst) {
    SimHost& h = H();
    NoteIteration(h, HostCall::IteratePixels8, src, dst);
    if (ErrCode code = 0; h.Faults().Take(HostCall::IteratePixels8, &code)) return code;
    // The record is only tested for null and nothing is read from it. Run8 itself checks the
    // images, their depth and the callback. An injected fault has returned before this, so it
    // visits no pixel and leaves no entry in the iteration's own list of calls.
    if (in == nullptr) return kHostErrBadArgument;
    return Images(h).iteration.Run8(base, total, src, area, refcon, func, dst);
}

ErrCode IteratePixels16Cb(InData* in, std::int32_t base, std::int32_t total, World* src,
                          const Rect* area, void* refcon, PixelFunc16 func, World* dst) {
    SimHost& h = H();
    NoteIteration(h, HostCall::IteratePixels16, src, dst);
    if (ErrCode code = 0; h.Faults().Take(HostCall::IteratePixels16, &code)) return code;
    if (in == nullptr) return kHostErrBadArgument;
    return Images(h).iteration.Run16(base, total, src, area, refcon, func, dst);
}

ErrCode FillRectCb(EffectRef effect, const FloatColor* color, const Rect* rect, World* world) {
    SimHost& h = H();
    // Logged before the arguments are checked, so bad calls show up too; hence the null tests
    // ahead of each copy.
    if (CallLog& log = h.Calls(); log.On()) {
        LoggedCall& call = log.At(log.Add(HostCall::FillRect, world));
        if (rect != nullptr) call.rect = *rect;
        if (color != nullptr) call.colour = *color;
    }
    if (ErrCode code = 0; h.Faults().Take(HostCall::FillRect, &code)) return code;
    if (effect != h.Effect() || color == nullptr || rect == nullptr) return kHostErrBadArgument;
    // Counts calls that passed the checks above, including those FillRectInWorld then refuses;
    // injected faults are not counted.
    ++Images(h).fills;
    return FillRectInWorld(*color, *rect, world);
}

// Register is given this object's address, which stays valid because a constant at namespace scope
// lives as long as the program.
constexpr FillMatteSuite2 kFillMatteSuite{FillRectCb};

}  // namespace

ImageServices& Images(SimHost& host) { return host.Extension<ImageServices>(); }

void InstallImageServices(SimHost& host) {
    UtilityCallbacks& u = host.Utils();
    u.NewWorld = NewWorldCb;
    u.DisposeWorld = DisposeWorldCb;
    u.IteratePixels8 = IteratePixels8Cb;
    u.IteratePixels16 = IteratePixels16Cb;
    host.Suites().Register(kFillMatteSuiteName, kFillMatteSuiteVersion, &kFillMatteSuite);
}

ErrCode MakeFrameImages(SimHost& host, std::int32_t width, std::int32_t height, bool deep,
                        std::uint32_t alpha, bool fill_layer) {
    // Earlier images go back first, because New is handed the same two records, and these are how
    // the old images are found.
    DisposeFrameImages(host);
    Worlds& worlds = Images(host).frame_worlds;
    const std::int32_t flags = deep ? kNewWorldFlagDeep : 0;
    World& layer = host.Param(0).u.layer;
    if (const ErrCode e = worlds.New(width, height, flags, &layer); e != 0) return e;
    if (const ErrCode e = worlds.New(width, height, flags, &host.Output()); e != 0) {
        // The layer made just above goes back too, so a failure does not leave a frame with a
        // layer but no output.
        DisposeFrameImages(host);
        return e;
    }
    if (fill_layer) {
        // Both are written whole: the layer now, the output by the render.
        worlds.MakePages(layer);
        worlds.MakePages(host.Output());
        FillLayerRows(host, 0, height, alpha);
    }
    return 0;
}

void FillLayerRows(SimHost& host, std::int32_t top, std::int32_t bottom, std::uint32_t alpha) {
    World& layer = host.Param(0).u.layer;
    // Rows are clipped to the image: for a height of 100, top -5 and bottom 120 become 0 and 100.
    // An empty or reversed range returns before any row is addressed.
    const std::int32_t first = std::max(top, 0);
    const std::int32_t end = std::min(bottom, layer.height);
    if (first >= end || layer.width <= 0) return;
    // The first row pixel by pixel, every later one as a copy of it: a copy of whole rows runs
    // at the speed of memory, a fill of whole pixels at one pixel a step.
    const auto fill = [&](auto pixel) {
        std::fill_n(PixelOf<decltype(pixel)>(layer, 0, first), layer.width, pixel);
    };
    // The alpha is narrowed to the channel, not scaled, so it must already suit the depth: 32768
    // given for an 8-bit layer would become 0.
    if (IsDeepWorld(layer)) {
        fill(Pixel16{static_cast<std::uint16_t>(alpha), 0, 0, 0});
    } else {
        fill(Pixel8{static_cast<std::uint8_t>(alpha), 0, 0, 0});
    }
    // Column 0 is the start of the row whatever the pixel size, so Pixel8 serves deep layers here
    // as well; only the byte count below depends on the depth.
    const void* row = PixelOf<Pixel8>(layer, 0, first);
    // Both factors are widened before multiplying, so the product is not formed in 32 bits. Only
    // the pixels are counted: a width of 100 gives 400 bytes, or 800 when deep.
    const std::size_t row_bytes =
        static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(PixelBytes(layer));
    for (std::int32_t y = first + 1; y < end; ++y) {
        std::memcpy(PixelOf<Pixel8>(layer, 0, y), row, row_bytes);
    }
}

void DisposeFrameImages(SimHost& host) {
    Worlds& worlds = Images(host).frame_worlds;
    World& layer = host.Param(0).u.layer;
    // Each image is tested on its own, as MakeFrameImages also calls this with the layer made and
    // the output not. The layer is reached only through parameter 0, so an entry overwritten in
    // the meantime would hide its image from this call.
    if (WorldMade(layer)) (void)worlds.Dispose(&layer);
    if (WorldMade(host.Output())) (void)worlds.Dispose(&host.Output());
}

}  // namespace zv::sim
