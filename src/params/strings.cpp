// Lookup of string-table entries through the cache kept in GlobalData. Reads only; module setup
// and teardown own the cache's life.
#include "params/strings.h"

#include "host/host_calls.h"

namespace zv {

const char* LookupString(const InData& in, std::int32_t entry) {
    const auto* global = static_cast<const GlobalData*>(*in.global_data);
    return host::LoadLocalizedString(in, global->string_cache, entry);
}

}  // namespace zv
