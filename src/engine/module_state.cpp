// Storage of the module-wide values; see module_state.h for who writes them and when.
#include "engine/module_state.h"

namespace zv {

std::uint8_t OverlayPass = 0;
const Color16Suite1* Color16Suite = nullptr;

}  // namespace zv
