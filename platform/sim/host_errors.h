// Codes that the simulated host itself answers with. They sit far from the module's own codes
// so that a test can tell who produced an error.
#pragma once

#include "host/types.h"

namespace zv::sim {

// A service that the simulated host does not provide (yet): the utility slot's stand-in.
inline constexpr ErrCode kHostErrNotProvided = 0x7001;
// The module handed the host something it never gave out (unknown handle, cache, effect).
inline constexpr ErrCode kHostErrBadArgument = 0x7002;
// The string table read through the module's descriptor is malformed.
inline constexpr ErrCode kHostErrBadStringTable = 0x7003;
// The default code of an injected fault.
inline constexpr ErrCode kHostErrInjected = 0x7004;

}  // namespace zv::sim
