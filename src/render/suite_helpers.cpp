// Requesting and giving back host suites. Both report a failure the same way: code 516, the
// message flag and a text in the message buffer; neither shows anything itself.
#include "render/suite_helpers.h"

#include "host/host_calls.h"

namespace zv {
namespace {

constexpr char kAcquireFailed[] = "Not able to acquire KZFX Suite.";
constexpr char kReleaseFailed[] = "Not able to release KZFX Suite.";

Err Report(const InData& in, OutData* out, const char* text) {
    out->flags |= kOutFlagMessage;
    host::Strcpy(in, out->message, text);
    return Err::Suite;
}

}  // namespace

Err AcquireHostSuite(InData* in, OutData* out, const char* name, std::int32_t version,
                     const char* failure_text, const void** table) {
    if (host::HasSuiteServices(*in)) {
        host::AcquireSuite(*in, name, version, table);  // success is told by the table alone
        if (*table != nullptr) return Err::None;
    }
    return Report(*in, out, failure_text != nullptr ? failure_text : kAcquireFailed);
}

Err ReleaseHostSuite(InData* in, OutData* out, const char* name, std::int32_t version,
                     const char* failure_text) {
    if (host::HasSuiteServices(*in)) {
        host::ReleaseSuite(*in, name, version);
        return Err::None;
    }
    return Report(*in, out, failure_text != nullptr ? failure_text : kReleaseFailed);
}

}  // namespace zv
