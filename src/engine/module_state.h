// Module-wide values shared by every instance: the host must not overlap render or event
// commands of this module.
#pragma once

#include <cstdint>

#include "host/suites.h"

namespace zv {

// 1 only while the render driver renders the overlay image or composites its outline.
extern std::uint8_t OverlayPass;

// The "PF Color16 Suite" table, valid only within a render of 16-bit pixels.
extern const Color16Suite1* Color16Suite;

}  // namespace zv
