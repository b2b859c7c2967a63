// Colour conversion services of the simulated host.
#include "host/color_services.h"

#include "host/host_errors.h"
#include "host/sim_host.h"
#include "host/suites.h"

namespace zv::sim {
namespace {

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
// so that the conversion of every sample saves no registers for it.
template <typename Pixel>
[[gnu::noinline]] ErrCode Watched(SimHost& h, HostCall kind, const HlsColor* hls, Pixel* pixel) {
    h.Calls().NoteSample(kind);
    if (ErrCode code = 0; h.Faults().Take(kind, &code)) return code;
    if (hls == nullptr || pixel == nullptr) return kHostErrBadArgument;
    ColorState& state = h.Colors();
    if (state.record) state.triples.push_back(*hls);
    Look(state.memo, *hls, pixel);
    return 0;
}

// Unwatched, a conversion is the memo's look-up and nothing else.
template <typename Pixel>
ErrCode Convert(HostCall kind, const HlsColor* hls, Pixel* pixel) {
    SimHost& h = SimHost::Current();
    ColorState& state = h.Colors();
    if (state.record || h.Calls().Samples() || h.Faults().Planned(kind)) [[unlikely]] {
        return Watched(h, kind, hls, pixel);
    }
    if (hls == nullptr || pixel == nullptr) return kHostErrBadArgument;
    if (LookLast(state.memo, *hls, pixel)) return 0;
    return LookFurther(state.memo, *hls, pixel);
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

void InstallColorServices(SimHost& host) {
    host.Utils().HlsToRgb8 = HlsToRgb8Cb;
    host.Suites().Register(kColor16SuiteName, kColor16SuiteVersion, &kColor16Suite);
}

}  // namespace zv::sim
