// Scoped holders for what a render gets from the host: a suite, a temporary image, an orbit
// buffer, the OverlayPass flag. Each gives back only what it got and notes its own error into
// the render's FirstError; declared in the right order they release in the right order.
#pragma once

#include <cstdint>

#include "engine/module_state.h"
#include "engine/render_context.h"
#include "host/err.h"
#include "host/host_calls.h"
#include "host/records.h"
#include "render/suite_helpers.h"

namespace zv {

// The failure text of a suite request or return, looked up only when the call is made, or null
// for the suite helpers' default text.
using SuiteText = const char* (*)(const InData& in);

// A suite held from a successful request to the end of the scope.
class HeldSuite {
public:
    HeldSuite(InData* in, OutData* out, FirstError& err, const char* name, std::int32_t version,
              SuiteText acquire_text, SuiteText release_text)
        : in_(in),
          out_(out),
          err_(err),
          name_(name),
          version_(version),
          release_text_(release_text) {
        const Err e = AcquireHostSuite(in, out, name, version, Text(acquire_text), &table_);
        err_.Note(e);
        acquired_ = e == Err::None;
    }
    ~HeldSuite() {
        if (acquired_) {
            err_.Note(ReleaseHostSuite(in_, out_, name_, version_, Text(release_text_)));
        }
    }
    HeldSuite(const HeldSuite&) = delete;
    HeldSuite& operator=(const HeldSuite&) = delete;

    bool Acquired() const { return acquired_; }
    template <typename Table>
    const Table* Get() const {
        return static_cast<const Table*>(table_);
    }

private:
    const char* Text(SuiteText text) const { return text != nullptr ? text(*in_) : nullptr; }

    InData* in_;
    OutData* out_;
    FirstError& err_;
    const char* name_;
    std::int32_t version_;
    SuiteText release_text_;
    const void* table_ = nullptr;
    bool acquired_ = false;
};

// A temporary image: cleared until made, disposed of at the end of the scope if made.
class TempWorld {
public:
    TempWorld(const InData& in, FirstError& err) : in_(in), err_(err) {}
    ~TempWorld() {
        if (Made()) err_.Note(host::DisposeWorld(in_, &world_));
    }
    TempWorld(const TempWorld&) = delete;
    TempWorld& operator=(const TempWorld&) = delete;

    // A failed request leaves the record cleared, so the image counts as not made; so does
    // an answer of 0 without pixels, which is never handed back to the host.
    void Make(std::int32_t width, std::int32_t height, bool deep) {
        const Err e = host::NewWorld(in_, width, height, deep ? kNewWorldFlagDeep : 0, &world_);
        if (e != Err::None || world_.data == nullptr) world_ = World{};
        err_.Note(e);
    }
    bool Made() const { return world_.data != nullptr; }
    World* Get() { return &world_; }

private:
    const InData& in_;
    FirstError& err_;
    World world_{};
};

// OverlayPass is 1 exactly for the lifetime of this object.
class OverlayPassScope {
public:
    OverlayPassScope() { OverlayPass = 1; }
    ~OverlayPassScope() { OverlayPass = 0; }
    OverlayPassScope(const OverlayPassScope&) = delete;
    OverlayPassScope& operator=(const OverlayPassScope&) = delete;
};

}  // namespace zv
