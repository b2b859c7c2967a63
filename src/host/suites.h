// Function tables of the host suites that the module requests by name and version.
// Slots the module never calls are kept as placeholders so that the called ones sit at
// their fixed positions. Declarations only.
#pragma once

#include <cstdint>

#include "host/event.h"
#include "host/inkvane.h"
#include "host/types.h"
#include "host/world.h"

using UnusedSlot = void (*)();

inline constexpr char kColor16SuiteName[] = "PF Color16 Suite";
inline constexpr std::int32_t kColor16SuiteVersion = 1;
struct Color16Suite1 {
    ErrCode (*RgbToHls16)(EffectRef effect, const Pixel16* pixel, HlsColor* hls);
    ErrCode (*HlsToRgb16)(EffectRef effect, const HlsColor* hls, Pixel16* pixel);
};

inline constexpr char kFillMatteSuiteName[] = "PF Fill Matte Suite";
inline constexpr std::int32_t kFillMatteSuiteVersion = 2;
struct FillMatteSuite2 {
    ErrCode (*FillRect)(EffectRef effect, const FloatColor* color, const Rect* rect, World* world);
};

inline constexpr char kCustomUISuiteName[] = "PF Effect Custom UI Suite";
inline constexpr std::int32_t kCustomUISuiteVersion = 1;
struct CustomUISuite1 {
    ErrCode (*DrawRefOfContext)(EventContext* context, INKVANE_DrawRef* draw_ref);
};

inline constexpr char kOverlayThemeSuiteName[] = "PF Effect Custom UI Overlay Theme Suite";
inline constexpr std::int32_t kOverlayThemeSuiteVersion = 1;
struct OverlayThemeSuite1 {
    UnusedSlot unused1;
    UnusedSlot unused2;
    UnusedSlot unused3;
    UnusedSlot unused4;
    UnusedSlot unused5;
    // Strokes the path in the host's overlay style; the module always passes flag 1.
    ErrCode (*ThemeStrokePath)(INKVANE_DrawRef draw_ref, INKVANE_PathRef path, std::uint8_t flag);
};

inline constexpr char kHelperSuiteName[] = "KZ Plugin Helper Suite";
inline constexpr std::int32_t kHelperSuiteVersion = 1;
struct HelperSuite1 {
    ErrCode (*QueryActiveTool)(std::int32_t* tool);
};
