// Colour conversion services of the simulated host.
#include "sim/color_services.h"

#include <bit>
#include <cstdint>

#include "sim/host_errors.h"
#include "sim/sim_host.h"
#include "host/suites.h"

namespace zv::sim {
namespace {

// The current host's colour state, kept here rather than read through SimHost::Current() so
// that the conversion of every sample starts with one load of its own file's variable. With no
// host current it is a stand-in that is always watched, so that the watched path reports it.
ColorWatches no_host{false, true};
ColorWatches* current_colors = &no_host;

template <typename Pixel>
void Look(HlsMemo& memo, const HlsColor& hls, Pixel* pixel) {
    if constexpr (sizeof(Pixel) == sizeof(Pixel8)) {
        memo.ToPixel8(hls, pixel);
    } else {
        memo.ToPixel16(hls, pixel);
    }
}

template <typename Pixel>
bool LookLast(HlsMemo& memo, const HlsColor& hls, Pixel* pixel) {
    if constexpr (sizeof(Pixel) == sizeof(Pixel8)) {
        return memo.LastToPixel8(hls, pixel);
    } else {
        return memo.LastToPixel16(hls, pixel);
    }
}

// A triple other than the last one: out of line, so that the conversion of every sample ends
// in a return or a jump and saves no registers.
template <typename Pixel>
[[gnu::noinline]] ErrCode LookFurther(HlsMemo& memo, const HlsColor& hls, Pixel* pixel) {
    Look(memo, hls, pixel);
    return 0;
}

// A conversion while it is watched: logged, counted, failed if planned, recorded. Out of line,
// so that the conversion of every sample saves no registers for it. A fault planned for the
// other depth alone watches this one no more than nothing does.
template <typename Pixel>
[[gnu::noinline]] ErrCode Watched(HostCall kind, const HlsColor* hls, Pixel* pixel) {
    SimHost& h = SimHost::Current();
    ColorState& state = h.Colors();
    if (state.record || h.Calls().Samples() || h.Faults().Planned(kind)) {
        h.Calls().NoteSample(kind);
        if (ErrCode code = 0; h.Faults().Take(kind, &code)) return code;
    }
    if (hls == nullptr || pixel == nullptr) return kHostErrBadArgument;
    if (state.record) state.triples.push_back(*hls);
    Look(state.memo, *hls, pixel);
    return 0;
}

// Unwatched, a conversion is the memo's look-up and nothing else.
template <typename Pixel>
ErrCode Convert(HostCall kind, const HlsColor* hls, Pixel* pixel) {
    ColorWatches* watches = current_colors;
    if (std::bit_cast<std::uint16_t>(*watches) != 0) [[unlikely]] {
        return Watched(kind, hls, pixel);
    }
    // Unwatched, so a host's state and not the stand-in.
    HlsMemo& memo = static_cast<ColorState*>(watches)->memo;
    if (hls == nullptr || pixel == nullptr) return kHostErrBadArgument;
    if (LookLast(memo, *hls, pixel)) return 0;
    return LookFurther(memo, *hls, pixel);
}

ErrCode HlsToRgb8Cb(EffectRef, const HlsColor* hls, Pixel8* pixel) {
    return Convert(HostCall::HlsToRgb8, hls, pixel);
}
ErrCode HlsToRgb16Cb(EffectRef, const HlsColor* hls, Pixel16* pixel) {
    return Convert(HostCall::HlsToRgb16, hls, pixel);
}
// The module never converts back; a host would, so the slot is filled.
ErrCode RgbToHls16Cb(EffectRef, const Pixel16*, HlsColor*) { return kHostErrNotProvided; }

constexpr Color16Suite1 kColor16Suite = {RgbToHls16Cb, HlsToRgb16Cb};

}  // namespace

void MakeColorsCurrent(ColorState* state) {
    current_colors = state != nullptr ? state : &no_host;
}

void InstallColorServices(SimHost& host) {
    const auto keep = [&host] {
        host.Colors().logged_or_planned = host.Calls().Samples() ||
                                          host.Faults().Planned(HostCall::HlsToRgb8) ||
                                          host.Faults().Planned(HostCall::HlsToRgb16);
    };
    host.Calls().OnStartAndStop(keep);
    host.Faults().OnPlansChanged(keep);
    host.Utils().HlsToRgb8 = HlsToRgb8Cb;
    host.Suites().Register(kColor16SuiteName, kColor16SuiteVersion, &kColor16Suite);
}

}  // namespace zv::sim
