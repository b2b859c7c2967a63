// The definition routine of parameter setup: turns one row of the parameter table into the
// host's definition record and hands it to AddParam. Registers nothing else.
#pragma once

#include <cstdint>

#include "host/err.h"
#include "host/records.h"

namespace zv {

// Index 1 to 31. Any other index registers nothing, sets the message flag (no text) and gives
// Err::BadParamIndex. Otherwise the result of AddParam, unchanged.
Err DefineParam(std::int32_t index, InData& in, OutData& out, ParamDef** params,
                World* output) noexcept;

}  // namespace zv
