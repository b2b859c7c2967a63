// Getting and giving back the four drawing suites, and the release of owned references.
// Calls the host only through host/host_calls.h and the suite helpers.
#include "overlay/inkvane_wrappers.h"

#include <array>

#include "host/host_calls.h"
#include "render/suite_helpers.h"

namespace zv {

namespace {

// The four drawing suites in the order they are got and given back. With no failure text the
// suite helpers use "Not able to acquire KZFX Suite." and "Not able to release KZFX Suite.".
struct InkvaneSuiteRow {
    const char* name;
    std::int32_t version;
    void (*store)(InkvaneSuites&, const void*);
};
constexpr std::array<InkvaneSuiteRow, 4> kInkvaneSuites = {{
    {kInkvaneDrawSuiteName, kInkvaneDrawSuiteVersion,
     [](InkvaneSuites& s, const void* t) { s.draw = static_cast<const INKVANE_DrawSuite1*>(t); }},
    {kInkvaneSupplierSuiteName, kInkvaneSupplierSuiteVersion,
     [](InkvaneSuites& s, const void* t) {
         s.supplier = static_cast<const INKVANE_SupplierSuite1*>(t);
     }},
    {kInkvaneSurfaceSuiteName, kInkvaneSurfaceSuiteVersion,
     [](InkvaneSuites& s, const void* t) {
         s.surface = static_cast<const INKVANE_SurfaceSuite2*>(t);
     }},
    {kInkvanePathSuiteName, kInkvanePathSuiteVersion,
     [](InkvaneSuites& s, const void* t) { s.path = static_cast<const INKVANE_PathSuite1*>(t); }},
}};

}  // namespace

Err KZFX_AcquireInkvaneSuites(InData* in, OutData* out, InkvaneSuites* suites) noexcept {
    suites->in = in;
    suites->out = out;
    for (std::size_t i = 0; i < kInkvaneSuites.size(); ++i) {
        const InkvaneSuiteRow& row = kInkvaneSuites[i];
        const void* table = nullptr;
        const Err e = AcquireHostSuite(in, out, row.name, row.version, nullptr, &table);
        if (e != Err::None) {
            // Give back what was got so far; the request's text stays in the buffer.
            for (std::size_t j = 0; j < i; ++j) {
                (void)ReleaseHostSuite(in, out, kInkvaneSuites[j].name, kInkvaneSuites[j].version,
                                       nullptr);
                kInkvaneSuites[j].store(*suites, nullptr);
            }
            return e;
        }
        row.store(*suites, table);
    }
    return Err::None;
}

Err KZFX_ReleaseInkvaneSuites(InData* in, OutData* out) noexcept {
    for (const InkvaneSuiteRow& row : kInkvaneSuites) {
        (void)ReleaseHostSuite(in, out, row.name, row.version, nullptr);
    }
    return Err::None;
}

template <typename Ref>
Err SharedRefImpl<Ref>::ReleaseOnce() noexcept {
    if (ref_ == nullptr) return Err::None;
    const Ref ref = ref_;
    ref_ = nullptr;
    return host::SupplierReleaseRef(*supplier_, ref);
}

template class SharedRefImpl<_INKVANE_PathRef*>;

}  // namespace zv
