// Links the fast paths in.
#include "engine/fast_paths.h"

namespace zv {

extern const bool kFastPathsEnabled = true;

}  // namespace zv
