// Requesting and giving back host suites, with one failure behaviour for every caller:
// code 516 and a text in the host's message buffer.
#pragma once

#include <cstdint>

#include "host/err.h"
#include "host/records.h"

namespace zv {

// failure_text null: the default text. On success *table holds the suite's table.
Err AcquireHostSuite(InData* in, OutData* out, const char* name, std::int32_t version,
                     const char* failure_text, const void** table);
Err ReleaseHostSuite(InData* in, OutData* out, const char* name, std::int32_t version,
                     const char* failure_text);

}  // namespace zv
