// A small in-process host for module-internal tests: an InData with counted handles, the real
// math functions, the host's HLS conversion in both depths (recording every triple asked
// for), and a parameter list holding the effect's defaults. One fixture may be alive at a time,
// since the host's callbacks carry no context.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "host/param_def.h"
#include "host/records.h"
#include "host/suites.h"

namespace zv::test {

class FixtureHost {
public:
    FixtureHost();
    ~FixtureHost();
    FixtureHost(const FixtureHost&) = delete;
    FixtureHost& operator=(const FixtureHost&) = delete;

    InData& in() { return in_; }
    // Mutable so a test can plug in callbacks of its own (images, pixel iteration).
    UtilityCallbacks& utils() { return utils_; }
    ParamDef** params() { return param_ptrs_.data(); }
    ParamDef& param(std::uint16_t index) { return params_[index]; }
    const Color16Suite1& color16() const { return color16_; }

    // Layer geometry: full-resolution size, origin, downsampling and pixel aspect; the layer
    // image of parameter 0 gets the size and the depth.
    void SetLayer(std::int32_t width, std::int32_t height, bool deep = false);
    void SetOrigin(std::int32_t x, std::int32_t y);
    void SetDownsample(Rational x, Rational y);
    void SetPixelAspect(Rational r);

    void SetPopup(std::uint16_t index, std::int32_t value);
    void SetCheckbox(std::uint16_t index, std::int32_t value);
    void SetSlider(std::uint16_t index, double value);
    void SetAngle(std::uint16_t index, Fixed value);  // 16.16 degrees

    // Handles: live count, the size of the last request, and failure of the n-th next request
    // (1: the very next one).
    int LiveHandles() const { return live_handles_; }
    std::uint64_t LastHandleBytes() const { return last_handle_bytes_; }
    void FailNthHandle(int n) { fail_countdown_ = n; }

    // Every HlsColor handed to either conversion, in order; and the code they return.
    const std::vector<HlsColor>& HlsCalls() const { return hls_calls_; }
    void ClearHlsCalls() { hls_calls_.clear(); }
    void SetHlsResult(ErrCode code) { hls_result_ = code; }

private:
    static HostHandle NewHandle(std::uint64_t size);
    static void* LockHandle(HostHandle h);
    static void UnlockHandle(HostHandle h);
    static void DisposeHandle(HostHandle h);
    static ErrCode HlsToRgb8(EffectRef effect, const HlsColor* hls, Pixel8* pixel);
    static ErrCode HlsToRgb16(EffectRef effect, const HlsColor* hls, Pixel16* pixel);
    static ErrCode RgbToHls16(EffectRef effect, const Pixel16* pixel, HlsColor* hls);

    InData in_{};
    UtilityCallbacks utils_{};
    Color16Suite1 color16_{};
    std::array<ParamDef, 32> params_{};
    std::array<ParamDef*, 32> param_ptrs_{};
    int live_handles_ = 0;
    std::uint64_t last_handle_bytes_ = 0;
    int fail_countdown_ = 0;
    std::vector<HlsColor> hls_calls_;
    ErrCode hls_result_ = 0;
};

}  // namespace zv::test

// Comparison and printing of the host's colour triple, at global scope so that lookup finds
// them for the host type.
inline bool operator==(const HlsColor& a, const HlsColor& b) {
    return a.hue == b.hue && a.lightness == b.lightness && a.saturation == b.saturation;
}
void PrintTo(const HlsColor& c, std::ostream* os);
