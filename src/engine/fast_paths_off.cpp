// Links the fast paths out: every sample takes the plain loop, one at a time.
#include "engine/fast_paths.h"

namespace zv {

extern const bool kFastPathsEnabled = false;

}  // namespace zv
