// The host's parameter record: the same record defines a parameter at parameter setup and
// carries its current value in the parameter list of every later command. Declarations only.
#pragma once

#include <cstdint>

#include "host/types.h"
#include "host/world.h"

enum class ParamKind : std::int32_t {
    Layer = 0,
    Angle = 3,
    Checkbox = 4,
    Popup = 7,
    FloatSlider = 10,
    GroupStart = 13,
    GroupEnd = 14,
};

constexpr std::int32_t kParamFlagGroupStart = 0x20;  // set on every group start
constexpr std::int32_t kParamChanged = 1;            // bit 0 of id during an event: value changed
constexpr int kParamNameSize = 32;                   // 31 characters and a terminator

struct PopupValue {
    std::int32_t value;      // 1-based item number
    std::int16_t count;      // number of items
    std::int16_t dflt;       // 1-based default item
    const char* items;       // items separated by "|"
};

struct CheckboxValue {
    std::int32_t value;      // 0 off, 1 on
    std::uint8_t dflt;
    const char* text;        // shown beside the box
};

struct AngleValue {
    Fixed value;             // 16.16 degrees
    Fixed dflt;
};

struct SliderValue {
    double value;
    float valid_min;
    float valid_max;
    float slider_min;
    float slider_max;
    float dflt;
    std::int16_t precision;  // decimals shown
    float tolerance;
};

union ParamValue {
    World layer;             // entry 0 of the parameter list: the input layer's image
    PopupValue popup;
    CheckboxValue checkbox;
    AngleValue angle;
    SliderValue slider;
};

struct ParamDef {
    std::int32_t id;         // identifier number stored in projects; bit 0 doubles as the change flag
    ParamKind kind;
    char name[kParamNameSize];
    std::int32_t flags;
    ParamValue u;
};
static_assert(sizeof(ParamDef) == 96);
