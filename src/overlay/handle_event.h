// The interface-event command.
#pragma once

#include "host/err.h"
#include "host/event.h"
#include "host/records.h"

namespace zv {

// Per effect instance, in the instance record; zero at instance setup.
struct InteractionState {
    std::int32_t orbit_x;
    std::int32_t orbit_y;
    std::uint8_t show_orbit;
};

// Command 15. Locks the instance record for the event and gives it back unlocked.
Err HandleEvent(InData* in, OutData* out, ParamDef** params, World* output,
                EventRecord* event) noexcept;

}  // namespace zv
