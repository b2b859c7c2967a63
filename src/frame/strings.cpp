// Placeholder lookup until the string table lands.
#include "frame/strings.h"

namespace zv {

const char* LookupString(const InData&, std::int32_t) { return ""; }

}  // namespace zv
