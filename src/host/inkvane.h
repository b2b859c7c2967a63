// The host's 2-D drawing library, offered as four suites. Declarations only.
#pragma once

#include <cstdint>

#include "host/types.h"

// Lays out the function tables through which the module draws with the host's library, each beside
// the name and version it is requested by. A draw reference leads to its supplier, the supplier
// makes a path, and the path suite adds lines to it; the supplier suite also takes the path back.
// The host fills these tables, so the order and number of their members must stay as they are.
struct _INKVANE_DrawRef;
struct _INKVANE_SupplierRef;
struct _INKVANE_PathRef;
using INKVANE_DrawRef = _INKVANE_DrawRef*;
using INKVANE_SupplierRef = _INKVANE_SupplierRef*;
using INKVANE_PathRef = _INKVANE_PathRef*;

using INKVANE_Unused = void (*)();

inline constexpr char kInkvaneDrawSuiteName[] = "INKVANE Draw Suite";
inline constexpr std::int32_t kInkvaneDrawSuiteVersion = 1;
struct INKVANE_DrawSuite1 {
    ErrCode (*SupplierOfDrawRef)(INKVANE_DrawRef draw_ref, INKVANE_SupplierRef* supplier);
};

inline constexpr char kInkvaneSupplierSuiteName[] = "INKVANE Supplier Suite";
inline constexpr std::int32_t kInkvaneSupplierSuiteVersion = 1;
struct INKVANE_SupplierSuite1 {
    // Six unused slots keep SupplierNewPath in the seventh place, at byte 48 with 8-byte pointers.
    // Without one of them the call would reach a different function.
    INKVANE_Unused unused1;
    INKVANE_Unused unused2;
    INKVANE_Unused unused3;
    INKVANE_Unused unused4;
    INKVANE_Unused unused5;
    INKVANE_Unused unused6;
    ErrCode (*SupplierNewPath)(INKVANE_SupplierRef supplier, INKVANE_PathRef* path);
    // Five more slots put SupplierReleaseRef in the thirteenth place, at byte 96 with 8-byte
    // pointers.
    INKVANE_Unused unused8;
    INKVANE_Unused unused9;
    INKVANE_Unused unused10;
    INKVANE_Unused unused11;
    INKVANE_Unused unused12;
    // Releases any object the library made (paths among them).
    ErrCode (*SupplierReleaseRef)(void* object);
};

inline constexpr char kInkvaneSurfaceSuiteName[] = "INKVANE Surface Suite";
inline constexpr std::int32_t kInkvaneSurfaceSuiteVersion = 2;
struct INKVANE_SurfaceSuite2 {
    INKVANE_Unused unused1;  // required by the module, never called
};

inline constexpr char kInkvanePathSuiteName[] = "INKVANE Path Suite";
inline constexpr std::int32_t kInkvanePathSuiteVersion = 1;
struct INKVANE_PathSuite1 {
    ErrCode (*PathMoveTo)(INKVANE_PathRef path, float x, float y);
    ErrCode (*PathLineTo)(INKVANE_PathRef path, float x, float y);
};
