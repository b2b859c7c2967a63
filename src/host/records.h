// The host's command records: the input record with its utility table and suite services,
// the output record, and the interface registration. Declarations only; module code reaches
// these tables through host/host_calls.h alone.
#pragma once

#include <cstdint>

#include "host/param_def.h"
#include "host/string_table.h"
#include "host/types.h"
#include "host/world.h"

// The per-pixel callback form of the host's pixel iteration.
using PixelFunc8 = ErrCode (*)(void* refcon, std::int32_t x, std::int32_t y, Pixel8* in,
                               Pixel8* out);
using PixelFunc16 = ErrCode (*)(void* refcon, std::int32_t x, std::int32_t y, Pixel16* in,
                                Pixel16* out);

struct InData;

// Utility callbacks. Progress counts are rows; the module passes 16-bit values.
struct UtilityCallbacks {
    HostHandle (*NewHandle)(std::uint64_t size);  // null on failure
    void* (*LockHandle)(HostHandle handle);
    void (*UnlockHandle)(HostHandle handle);
    void (*DisposeHandle)(HostHandle handle);
    ErrCode (*NewWorld)(EffectRef effect, std::int32_t width, std::int32_t height,
                        std::int32_t flags, World* world);
    ErrCode (*DisposeWorld)(EffectRef effect, World* world);
    ErrCode (*IteratePixels8)(InData* in, std::int32_t progress_base, std::int32_t progress_total,
                              World* src, const Rect* area, void* refcon, PixelFunc8 func,
                              World* dst);
    ErrCode (*IteratePixels16)(InData* in, std::int32_t progress_base,
                               std::int32_t progress_total, World* src, const Rect* area,
                               void* refcon, PixelFunc16 func, World* dst);
    ErrCode (*HlsToRgb8)(EffectRef effect, const HlsColor* hls, Pixel8* pixel);
    double (*atan2)(double y, double x);
    double (*exp)(double x);
    double (*fmod)(double x, double y);
    double (*log)(double x);
    int (*sprintf)(char* buffer, const char* format, ...);
    char* (*strcpy)(char* dst, const char* src);
};

// Suites by name and version. AcquireSuite writes the table or null into *table.
struct SuiteServices {
    ErrCode (*AcquireSuite)(const char* name, std::int32_t version, const void** table);
    ErrCode (*ReleaseSuite)(const char* name, std::int32_t version);
};

// Eleven 32-bit fields; the second is the set of windows that receive interface events.
struct CustomUIRegistration {
    std::int32_t reserved0;
    std::int32_t window_set;  // 1: the composition window
    std::int32_t reserved[9];
};
static_assert(sizeof(CustomUIRegistration) == 44);

struct InData {
    // String cache. *cache holds the descriptor address on entry and the cache afterwards.
    ErrCode (*CreateStringCache)(Kel_ZLStrCache_Opaque** cache, std::int32_t selector,
                                 const void* module_base);
    const char* (*LoadLocalizedString)(Kel_ZLStrCache_Opaque* cache, std::int32_t entry,
                                       std::int32_t reserved1, std::int32_t reserved2);
    void (*ReleaseStringCache)(Kel_ZLStrCache_Opaque** cache);

    // Parameter registration; the module always passes index -1 (append).
    ErrCode (*AddParam)(EffectRef effect, std::int32_t index, const ParamDef* def);
    ErrCode (*RegisterCustomUI)(EffectRef effect, const CustomUIRegistration* registration);

    const UtilityCallbacks* utils;
    const SuiteServices* suites;  // null: the host offers no suites
    EffectRef effect_ref;

    HostHandle global_data;       // GlobalData, from module setup to teardown
    HostHandle instance_data;     // the instance record, from instance setup to release

    // Layer geometry: origin of the layer's pixels in the output, full-resolution size.
    std::int32_t origin_x;
    std::int32_t origin_y;
    std::int32_t width;
    std::int32_t height;
    Rational downsample_x;
    Rational downsample_y;
    Rational pixel_aspect;

    std::int32_t quality;         // 1: high render quality
    std::int32_t current_time;
    std::uint32_t time_scale;

    void* host_private;           // the host's own bookkeeping; the module never reads it
};

constexpr std::int32_t kQualityHigh = 1;

constexpr std::uint32_t kOutFlagMessage = 0x100;    // the message buffer holds text to show
constexpr std::uint32_t kOutFlagRedrawUI = 0x20000; // ask the host to redraw the effect's UI
constexpr int kMessageSize = 256;

struct OutData {
    std::uint32_t version;
    HostHandle global_data;
    std::int32_t num_params;
    HostHandle instance_data;
    std::uint32_t flags;
    char message[kMessageSize];
};
