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

// A view group (centre, magnification, escape limit) is named by its offset from the Mandelbrot
// group: member m of group g is parameter g + m. The two groups' layout is checked against the
// parameter table in param_table.h.
inline constexpr std::uint16_t kMandelGroup = 0;
inline constexpr std::uint16_t kJuliaGroup = PARAM_JULIA_GROUP - PARAM_MANDEL_GROUP;

enum GroupMember : std::uint16_t {
    kCentreX = PARAM_MANDEL_X,
    kCentreY = PARAM_MANDEL_Y,
    kMagnification = PARAM_MANDEL_MAGNIFICATION,
    kEscapeLimit = PARAM_MANDEL_ESCAPE_LIMIT,
};

constexpr std::uint16_t OtherGroup(std::uint16_t group) {
    return group == kJuliaGroup ? kMandelGroup : kJuliaGroup;
}

}  // namespace zv
