// The module's layer around the host's drawing library: the four suites got and given back
// together, the exception that carries a library code, and the owning path wrapper.
// Exceptions raised here travel only up to the draw event's boundary (DrawOverlay).
#pragma once

#include <cstdint>
#include <exception>

#include "host/err.h"
#include "host/inkvane.h"
#include "host/records.h"

namespace zv {

// The four drawing suites of one draw event, with the records needed to give them back.
struct InkvaneSuites {
    const INKVANE_DrawSuite1* draw = nullptr;
    const INKVANE_SupplierSuite1* supplier = nullptr;
    const INKVANE_SurfaceSuite2* surface = nullptr;  // never called, but required
    const INKVANE_PathSuite1* path = nullptr;
    InData* in = nullptr;
    OutData* out = nullptr;
};

// Gets draw, supplier, surface and path in that order. On the first failure: the message flag,
// "Not able to acquire KZFX Suite." and Err::Suite; the suites got before it are given back at
// once and their fields cleared, so a failed call leaves nothing to give back.
[[nodiscard]] Err KZFX_AcquireInkvaneSuites(InData* in, OutData* out,
                                            InkvaneSuites* suites) noexcept;
// Gives all four back, in the same order; always Err::None (a failure only leaves its text).
Err KZFX_ReleaseInkvaneSuites(InData* in, OutData* out) noexcept;

// A failed creation or release of a drawing-library object. Carries the library's code; its
// text is the same on every standard library.
class INKVANE_Exception : public std::exception {
public:
    explicit INKVANE_Exception(ErrCode code) noexcept : code_(code) {}
    const char* what() const noexcept override { return "Unknown exception"; }
    ErrCode code() const noexcept { return code_; }

private:
    ErrCode code_;
};

// Owns one drawing-library reference, released through the supplier suite it was made with.
template <typename Ref>
class SharedRefImpl {
public:
    SharedRefImpl(Ref ref, const INKVANE_SupplierSuite1* supplier) noexcept
        : ref_(ref), supplier_(supplier) {}
    // A reference still owned here means an error is leaving the drawing: a failing release
    // cannot raise now, and the error already on its way is the one to keep.
    virtual ~SharedRefImpl() {
        if (ref_ != nullptr && supplier_ != nullptr) (void)ReleaseOnce();
    }
    SharedRefImpl(const SharedRefImpl&) = delete;
    SharedRefImpl& operator=(const SharedRefImpl&) = delete;

    // Releases the reference, if any; a failure raises INKVANE_Exception with the library's
    // code. The reference is offered to the library once only, whatever it answers.
    void Release() {
        const Err e = ReleaseOnce();
        if (e != Err::None) throw INKVANE_Exception(ToHost(e));
    }

    Ref get() const noexcept { return ref_; }
    Ref* address() noexcept { return &ref_; }  // for the call that makes the reference

private:
    Err ReleaseOnce() noexcept;

    Ref ref_;
    const INKVANE_SupplierSuite1* supplier_;
};

class INKVANE_PathP : public SharedRefImpl<_INKVANE_PathRef*> {
public:
    using SharedRefImpl<_INKVANE_PathRef*>::SharedRefImpl;
};

extern template class SharedRefImpl<_INKVANE_PathRef*>;

}  // namespace zv
