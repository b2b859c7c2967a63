// Parameter indices in the host's parameter list (entry 0 is the layer). The identifier
// numbers stored in projects live in the parameter table, not here.
#pragma once

#include <cstdint>

namespace zv {

enum ParamIndex : std::uint16_t {
    PARAM_INPUT = 0,
    PARAM_SET_CHOICE = 1,
    PARAM_EQUATION,
    PARAM_MANDEL_GROUP,
    PARAM_MANDEL_X,
    PARAM_MANDEL_Y,
    PARAM_MANDEL_MAGNIFICATION,
    PARAM_MANDEL_ESCAPE_LIMIT,
    PARAM_MANDEL_GROUP_END,
    PARAM_JULIA_GROUP,
    PARAM_JULIA_X,
    PARAM_JULIA_Y,
    PARAM_JULIA_MAGNIFICATION,
    PARAM_JULIA_ESCAPE_LIMIT,
    PARAM_JULIA_GROUP_END,
    PARAM_OFFSET_GROUP,
    PARAM_OFFSET_X,
    PARAM_OFFSET_Y,
    PARAM_OFFSET_GROUP_END,
    PARAM_COLOR_GROUP,
    PARAM_OVERLAY,
    PARAM_TRANSPARENCY,
    PARAM_PALETTE,
    PARAM_HUE,
    PARAM_CYCLE_STEPS,
    PARAM_CYCLE_OFFSET,
    PARAM_EDGE_HIGHLIGHT,
    PARAM_COLOR_GROUP_END,
    PARAM_HQ_GROUP,
    PARAM_OVERSAMPLE_METHOD,
    PARAM_OVERSAMPLE_FACTOR,
    PARAM_HQ_GROUP_END,
    PARAM_COUNT  // 32: the layer plus 31 parameters
};
static_assert(PARAM_HQ_GROUP_END == 31 && PARAM_COUNT == 32);

// Offsets within a group: g + 4 is X, g + 5 Y, g + 6 Magnification, g + 7 Escape Limit,
// with g = 0 for the Mandelbrot group and 6 for the Julia group.
constexpr std::uint16_t kMandelGroup = 0;
constexpr std::uint16_t kJuliaGroup = 6;

}  // namespace zv
