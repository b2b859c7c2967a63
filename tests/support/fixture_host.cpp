// The fixture host's callbacks and the effect's default parameter values.
#include "support/fixture_host.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "params/param_index.h"
#include "sim/hls_convert.h"

namespace zv::test {
namespace {

// The fixture that the static callbacks work on. They are plain function pointers without a
// context argument, so NewHandle, DisposeHandle and the two HLS-to-RGB conversions find their
// counters and logs through this pointer. The constructor sets it and the destructor clears it.
FixtureHost* g_current = nullptr;

// One row per parameter index. The id is a number of its own and need not equal the index: index 2
// has id 32.
struct Default {
    std::int32_t id;
    ParamKind kind;
    double value;  // popup item, checkbox state, slider value or 16.16 angle
};

// By index 1 to 31; slider values are the single-precision defaults widened to double.
constexpr Default kDefaults[PARAM_COUNT] = {
    {0, ParamKind::Layer, 0},
    {2, ParamKind::Popup, 1},
    {32, ParamKind::Popup, 1},
    {3, ParamKind::GroupStart, 0},
    {4, ParamKind::FloatSlider, static_cast<double>(-0.703f)},
    {5, ParamKind::FloatSlider, 0},
    {6, ParamKind::FloatSlider, 0},
    {7, ParamKind::FloatSlider, 300},
    {8, ParamKind::GroupEnd, 0},
    {9, ParamKind::GroupStart, 0},
    {10, ParamKind::FloatSlider, 0},
    {11, ParamKind::FloatSlider, 0},
    {12, ParamKind::FloatSlider, 0},
    {13, ParamKind::FloatSlider, 300},
    {14, ParamKind::GroupEnd, 0},
    {28, ParamKind::GroupStart, 0},
    {29, ParamKind::FloatSlider, 0},
    {30, ParamKind::FloatSlider, 0},
    {31, ParamKind::GroupEnd, 0},
    {15, ParamKind::GroupStart, 0},
    {16, ParamKind::Checkbox, 0},
    {17, ParamKind::Checkbox, 0},
    {18, ParamKind::Popup, 1},
    {19, ParamKind::Angle, 0},
    {20, ParamKind::FloatSlider, 29},
    {21, ParamKind::Angle, 0},
    {22, ParamKind::Checkbox, 0},
    {23, ParamKind::GroupEnd, 0},
    {24, ParamKind::GroupStart, 0},
    {25, ParamKind::Popup, 1},
    {26, ParamKind::FloatSlider, 4},
    {27, ParamKind::GroupEnd, 0},
};

// A handle is the address of a slot holding the block's address.
struct Block {
    // The sole member, so its address is also the address of the Block. DisposeHandle relies on
    // this to get from a handle back to the Block.
    void* data;
};

}  // namespace

FixtureHost::FixtureHost() {
    // A second live fixture would take over the pointer, and the first one's handles and
    // conversions would be counted on the wrong object.
    assert(g_current == nullptr && "one FixtureHost at a time");
    g_current = this;

    utils_.NewHandle = &NewHandle;
    utils_.LockHandle = &LockHandle;
    utils_.UnlockHandle = &UnlockHandle;
    utils_.DisposeHandle = &DisposeHandle;
    utils_.HlsToRgb8 = &HlsToRgb8;
    utils_.atan2 = [](double y, double x) { return std::atan2(y, x); };
    utils_.exp = [](double x) { return std::exp(x); };
    utils_.fmod = [](double x, double y) { return std::fmod(x, y); };
    utils_.log = [](double x) { return std::log(x); };
    utils_.sprintf = &std::sprintf;
    utils_.strcpy = &std::strcpy;
    color16_.RgbToHls16 = &RgbToHls16;
    color16_.HlsToRgb16 = &HlsToRgb16;

    in_.utils = &utils_;
    // Full resolution and square pixels until a test sets other ratios.
    in_.downsample_x = {1, 1};
    in_.downsample_y = {1, 1};
    in_.pixel_aspect = {1, 1};

    for (std::size_t i = 0; i < params_.size(); ++i) {
        ParamDef& p = params_[i];
        const Default& d = kDefaults[i];
        p.id = d.id;
        p.kind = d.kind;
        p.flags = d.kind == ParamKind::GroupStart ? kParamFlagGroupStart : 0;
        switch (d.kind) {
            case ParamKind::Popup:
                p.u.popup.value = static_cast<std::int32_t>(d.value);
                p.u.popup.dflt = static_cast<std::int16_t>(d.value);
                break;
            case ParamKind::Checkbox:
                p.u.checkbox.value = static_cast<std::int32_t>(d.value);
                break;
            case ParamKind::FloatSlider:
                p.u.slider.value = d.value;
                // Exact, because the table's slider values were single precision before they were
                // widened.
                p.u.slider.dflt = static_cast<float>(d.value);
                break;
            case ParamKind::Angle:
                p.u.angle.value = static_cast<Fixed>(d.value);
                break;
            default:
                break;
        }
        // The pointers lead into this object's own array. They stay valid because the fixture
        // cannot be copied.
        param_ptrs_[i] = &p;
    }
    SetLayer(64, 64);
}

FixtureHost::~FixtureHost() { g_current = nullptr; }

// The size goes to two places, the InData and the layer image of the input parameter, which must
// agree. The flags are replaced as a whole, so a call without deep turns a 16-bit layer back into
// an 8-bit one.
void FixtureHost::SetLayer(std::int32_t width, std::int32_t height, bool deep) {
    in_.width = width;
    in_.height = height;
    World& layer = params_[PARAM_INPUT].u.layer;
    layer.width = width;
    layer.height = height;
    layer.flags = deep ? kWorldFlagDeep : 0;
    layer.extent = {0, 0, width, height};
}

void FixtureHost::SetOrigin(std::int32_t x, std::int32_t y) {
    in_.origin_x = x;
    in_.origin_y = y;
}

void FixtureHost::SetDownsample(Rational x, Rational y) {
    in_.downsample_x = x;
    in_.downsample_y = y;
}

void FixtureHost::SetPixelAspect(Rational r) { in_.pixel_aspect = r; }

// The setters write one member of the parameter's union without checking its kind, so the index
// must belong to a parameter of the matching kind. They change the current value only, not the
// default.
void FixtureHost::SetPopup(std::uint16_t index, std::int32_t value) {
    params_[index].u.popup.value = value;
}
void FixtureHost::SetCheckbox(std::uint16_t index, std::int32_t value) {
    params_[index].u.checkbox.value = value;
}
void FixtureHost::SetSlider(std::uint16_t index, double value) {
    params_[index].u.slider.value = value;
}
void FixtureHost::SetAngle(std::uint16_t index, Fixed value) {
    params_[index].u.angle.value = value;
}

HostHandle FixtureHost::NewHandle(std::uint64_t size) {
    FixtureHost& f = *g_current;
    // Noted before the failure check, so LastHandleBytes also reports a request that is refused.
    f.last_handle_bytes_ = size;
    // After FailNthHandle(2) the next request lowers the count to 1 and succeeds, and the one
    // after lowers it to 0 and gets null. At 0 the countdown is off, so later requests succeed
    // again.
    if (f.fail_countdown_ > 0 && --f.fail_countdown_ == 0) return nullptr;
    // Exactly the size asked for, so the sanitizers see any write past it.
    auto* block = new Block{std::malloc(size == 0 ? 1 : size)};
    ++f.live_handles_;
    return &block->data;
}

// Reads the block's address out of the slot. Locks are not counted, and the handle must not be
// null.
void* FixtureHost::LockHandle(HostHandle h) { return *h; }

void FixtureHost::UnlockHandle(HostHandle) {}

void FixtureHost::DisposeHandle(HostHandle h) {
    auto* block = reinterpret_cast<Block*>(h);
    std::free(block->data);
    delete block;
    --g_current->live_handles_;
}

ErrCode FixtureHost::HlsToRgb8(EffectRef, const HlsColor* hls, Pixel8* pixel) {
    // The triple is logged and the pixel written even when SetHlsResult has chosen an error code,
    // so a test sees both the request and how its caller treats the code.
    g_current->hls_calls_.push_back(*hls);
    sim::HlsToPixel8(*hls, pixel);
    return g_current->hls_result_;
}

ErrCode FixtureHost::HlsToRgb16(EffectRef, const HlsColor* hls, Pixel16* pixel) {
    g_current->hls_calls_.push_back(*hls);
    sim::HlsToPixel16(*hls, pixel);
    return g_current->hls_result_;
}

// Gives a zero triple whatever the pixel holds, and logs nothing in HlsCalls.
ErrCode FixtureHost::RgbToHls16(EffectRef, const Pixel16*, HlsColor* hls) {
    *hls = {};
    return 0;
}

}  // namespace zv::test

// GoogleTest calls this for a failed comparison, so the message shows the three values instead of
// raw bytes.
void PrintTo(const HlsColor& c, std::ostream* os) {
    *os << "{" << c.hue << ", " << c.lightness << ", " << c.saturation << "}";
}
