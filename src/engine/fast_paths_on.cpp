// Links the fast paths in.
#include "engine/fast_paths.h"

namespace zv {

bool FastPathsEnabled() noexcept { return true; }

}  // namespace zv
