// Plain value types shared by every host record: codes, fixed point, rectangles, pixels.
// Declarations only; nothing here calls the host.
#pragma once

#include <cstdint>

// Every host-facing routine returns a 32-bit code, 0 for success.
using ErrCode = std::int32_t;

// 16.16 signed fixed point (angles in degrees, window points, HLS colours).
using Fixed = std::int32_t;

// Identifies one effect instance in calls back into the host; opaque to the module.
struct EffectRefOpaque;
using EffectRef = EffectRefOpaque*;

// A host handle is the address of the block's address: *handle is the block.
using HostHandle = void**;

// Right and bottom are exclusive.
struct Rect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};
static_assert(sizeof(Rect) == 16);

// A rational with a signed numerator and an unsigned denominator (downsampling, pixel aspect).
struct Rational {
    std::int32_t num;
    std::uint32_t den;
};
static_assert(sizeof(Rational) == 8);

// 8-bit pixel: full intensity 255.
struct Pixel8 {
    std::uint8_t alpha;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};
static_assert(sizeof(Pixel8) == 4);

// 16-bit pixel: full intensity 32768.
struct Pixel16 {
    std::uint16_t alpha;
    std::uint16_t red;
    std::uint16_t green;
    std::uint16_t blue;
};
static_assert(sizeof(Pixel16) == 8);

// Hue in degrees, lightness and saturation with 65536 = 1.0; all 16.16.
struct HlsColor {
    Fixed hue;
    Fixed lightness;
    Fixed saturation;
};
static_assert(sizeof(HlsColor) == 12);

// A point handed to the coordinate callbacks, converted in place.
struct FixedPoint {
    Fixed x;
    Fixed y;
};
static_assert(sizeof(FixedPoint) == 8);

// Colour for fills: each channel 0 to 1.
struct FloatColor {
    float alpha;
    float red;
    float green;
    float blue;
};
static_assert(sizeof(FloatColor) == 16);
