// The one table of the effect's 31 parameters: identifier numbers (part of the stored project
// format), kinds, labels, ranges and defaults. Data only; params.cpp turns a row into a
// definition, and readers take each value's kind from here.
#pragma once

#include <cstdint>

#include "params/param_index.h"
#include "host/param_def.h"

namespace zv {

inline constexpr std::int32_t kNoLabel = -1;  // group ends carry no name
inline constexpr float kSliderTolerance = 0.05f;

struct PopupRow {
    std::int32_t items = 0;  // string entry of the "|"-separated items
    std::int16_t count = 0;
};

// The current value written at definition is the default widened to double.
struct SliderRow {
    float valid_min = 0;
    float valid_max = 0;
    float slider_min = 0;
    float slider_max = 0;
    float dflt = 0;
    std::int16_t precision = 0;
};

struct ParamRow {
    ParamIndex index;
    const char* identifier;  // the index's name, for tools and messages
    std::int32_t id;         // identifier number stored in projects; no parameter has 1
    ParamKind kind;
    std::int32_t label;     // string entry, or kNoLabel
    PopupRow popup = {};    // popups only
    SliderRow slider = {};  // float sliders only
};

// Checkboxes and angles all start at 0 (off, 0 degrees), so their rows carry nothing more.
inline constexpr SliderRow kPlaneSlider = {-10000000, 10000000, -2, 2, 0, 8};
inline constexpr SliderRow kMagnificationSlider = {-29, 100, 0, 100, 0, 1};
inline constexpr SliderRow kEscapeLimitSlider = {1, 1000000, 30, 1000, 300, 0};

// One row per parameter reads better than one field per line.
// clang-format off
inline constexpr ParamRow kParamTable[PARAM_COUNT - 1] = {
    {.index = PARAM_SET_CHOICE, .identifier = "PARAM_SET_CHOICE",
     .id = 2, .kind = ParamKind::Popup, .label = 4,
     .popup = {.items = 5, .count = 6}},
    {.index = PARAM_EQUATION, .identifier = "PARAM_EQUATION",
     .id = 32, .kind = ParamKind::Popup, .label = 34,
     .popup = {.items = 35, .count = 4}},
    {.index = PARAM_MANDEL_GROUP, .identifier = "PARAM_MANDEL_GROUP",
     .id = 3, .kind = ParamKind::GroupStart, .label = 2},
    {.index = PARAM_MANDEL_X, .identifier = "PARAM_MANDEL_X",
     .id = 4, .kind = ParamKind::FloatSlider, .label = 6,
     .slider = {-10000000, 10000000, -2, 2, -0.703f, 8}},
    {.index = PARAM_MANDEL_Y, .identifier = "PARAM_MANDEL_Y",
     .id = 5, .kind = ParamKind::FloatSlider, .label = 7,
     .slider = kPlaneSlider},
    {.index = PARAM_MANDEL_MAGNIFICATION, .identifier = "PARAM_MANDEL_MAGNIFICATION",
     .id = 6, .kind = ParamKind::FloatSlider, .label = 8,
     .slider = kMagnificationSlider},
    {.index = PARAM_MANDEL_ESCAPE_LIMIT, .identifier = "PARAM_MANDEL_ESCAPE_LIMIT",
     .id = 7, .kind = ParamKind::FloatSlider, .label = 9,
     .slider = kEscapeLimitSlider},
    {.index = PARAM_MANDEL_GROUP_END, .identifier = "PARAM_MANDEL_GROUP_END",
     .id = 8, .kind = ParamKind::GroupEnd, .label = kNoLabel},
    {.index = PARAM_JULIA_GROUP, .identifier = "PARAM_JULIA_GROUP",
     .id = 9, .kind = ParamKind::GroupStart, .label = 3},
    {.index = PARAM_JULIA_X, .identifier = "PARAM_JULIA_X",
     .id = 10, .kind = ParamKind::FloatSlider, .label = 6,
     .slider = kPlaneSlider},
    {.index = PARAM_JULIA_Y, .identifier = "PARAM_JULIA_Y",
     .id = 11, .kind = ParamKind::FloatSlider, .label = 7,
     .slider = kPlaneSlider},
    {.index = PARAM_JULIA_MAGNIFICATION, .identifier = "PARAM_JULIA_MAGNIFICATION",
     .id = 12, .kind = ParamKind::FloatSlider, .label = 8,
     .slider = kMagnificationSlider},
    {.index = PARAM_JULIA_ESCAPE_LIMIT, .identifier = "PARAM_JULIA_ESCAPE_LIMIT",
     .id = 13, .kind = ParamKind::FloatSlider, .label = 9,
     .slider = kEscapeLimitSlider},
    {.index = PARAM_JULIA_GROUP_END, .identifier = "PARAM_JULIA_GROUP_END",
     .id = 14, .kind = ParamKind::GroupEnd, .label = kNoLabel},
    {.index = PARAM_OFFSET_GROUP, .identifier = "PARAM_OFFSET_GROUP",
     .id = 28, .kind = ParamKind::GroupStart, .label = 33},
    {.index = PARAM_OFFSET_X, .identifier = "PARAM_OFFSET_X",
     .id = 29, .kind = ParamKind::FloatSlider, .label = 6,
     .slider = kPlaneSlider},
    {.index = PARAM_OFFSET_Y, .identifier = "PARAM_OFFSET_Y",
     .id = 30, .kind = ParamKind::FloatSlider, .label = 7,
     .slider = kPlaneSlider},
    {.index = PARAM_OFFSET_GROUP_END, .identifier = "PARAM_OFFSET_GROUP_END",
     .id = 31, .kind = ParamKind::GroupEnd, .label = kNoLabel},
    {.index = PARAM_COLOR_GROUP, .identifier = "PARAM_COLOR_GROUP",
     .id = 15, .kind = ParamKind::GroupStart, .label = 10},
    {.index = PARAM_OVERLAY, .identifier = "PARAM_OVERLAY",
     .id = 16, .kind = ParamKind::Checkbox, .label = 11},
    {.index = PARAM_TRANSPARENCY, .identifier = "PARAM_TRANSPARENCY",
     .id = 17, .kind = ParamKind::Checkbox, .label = 13},
    {.index = PARAM_PALETTE, .identifier = "PARAM_PALETTE",
     .id = 18, .kind = ParamKind::Popup, .label = 15,
     .popup = {.items = 16, .count = 7}},
    {.index = PARAM_HUE, .identifier = "PARAM_HUE",
     .id = 19, .kind = ParamKind::Angle, .label = 17},
    {.index = PARAM_CYCLE_STEPS, .identifier = "PARAM_CYCLE_STEPS",
     .id = 20, .kind = ParamKind::FloatSlider, .label = 18,
     .slider = {1, 32768, 2, 60, 29, 0}},
    {.index = PARAM_CYCLE_OFFSET, .identifier = "PARAM_CYCLE_OFFSET",
     .id = 21, .kind = ParamKind::Angle, .label = 19},
    {.index = PARAM_EDGE_HIGHLIGHT, .identifier = "PARAM_EDGE_HIGHLIGHT",
     .id = 22, .kind = ParamKind::Checkbox, .label = 20},
    {.index = PARAM_COLOR_GROUP_END, .identifier = "PARAM_COLOR_GROUP_END",
     .id = 23, .kind = ParamKind::GroupEnd, .label = kNoLabel},
    {.index = PARAM_HQ_GROUP, .identifier = "PARAM_HQ_GROUP",
     .id = 24, .kind = ParamKind::GroupStart, .label = 22},
    {.index = PARAM_OVERSAMPLE_METHOD, .identifier = "PARAM_OVERSAMPLE_METHOD",
     .id = 25, .kind = ParamKind::Popup, .label = 23,
     .popup = {.items = 24, .count = 2}},
    {.index = PARAM_OVERSAMPLE_FACTOR, .identifier = "PARAM_OVERSAMPLE_FACTOR",
     .id = 26, .kind = ParamKind::FloatSlider, .label = 25,
     .slider = {2, 16, 2, 16, 4, 0}},
    {.index = PARAM_HQ_GROUP_END, .identifier = "PARAM_HQ_GROUP_END",
     .id = 27, .kind = ParamKind::GroupEnd, .label = kNoLabel},
};
// clang-format on

// Row i - 1 describes parameter i: lookups by index rely on it.
constexpr bool ParamRowsInIndexOrder() {
    for (int i = 0; i < PARAM_COUNT - 1; ++i) {
        if (kParamTable[i].index != i + 1) return false;
    }
    return true;
}
static_assert(ParamRowsInIndexOrder());

// The row of parameter 1 to 31.
constexpr const ParamRow& ParamRowOf(ParamIndex index) { return kParamTable[index - 1]; }

// The kind of the value parameter `index` holds, from its row; Layer for the layer, group
// markers and indices beyond the table, which hold no value to read or write.
constexpr ParamKind ValueKindOf(std::uint32_t index) {
    if (index < PARAM_SET_CHOICE || index >= PARAM_COUNT) return ParamKind::Layer;
    const ParamKind k = kParamTable[index - 1].kind;
    return k == ParamKind::GroupStart || k == ParamKind::GroupEnd ? ParamKind::Layer : k;
}

// The parameters an event may write.
constexpr bool IsFloatSlider(std::uint32_t index) {
    return ValueKindOf(index) == ParamKind::FloatSlider;
}

// The Julia group's members repeat the Mandelbrot group's row for row (kind and label), so that
// one offset names a member in either.
constexpr bool ViewGroupsAlike() {
    if (kParamTable[PARAM_JULIA_GROUP - 1].kind != ParamKind::GroupStart) return false;
    for (int m = PARAM_MANDEL_GROUP + 1; m <= PARAM_MANDEL_GROUP_END; ++m) {
        const ParamRow& mandel = kParamTable[m - 1];
        const ParamRow& julia = kParamTable[m + kJuliaGroup - 1];
        if (mandel.kind != julia.kind || mandel.label != julia.label) return false;
    }
    return PARAM_MANDEL_GROUP_END + kJuliaGroup == PARAM_JULIA_GROUP_END;
}
static_assert(ViewGroupsAlike());

}  // namespace zv
