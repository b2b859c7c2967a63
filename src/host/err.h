// Error codes with names, and the first-error-wins accumulator used by every command.
#pragma once

#include <cstdint>

#include "host/types.h"

namespace zv {

// Codes the module makes itself; every other code is the host's, passed on unchanged.
enum class Err : std::int32_t {
    None = 0,
    NoMemory = 4,          // no memory for a handle
    BadParamIndex = 0x202, // a parameter index outside 1 to 31
    Suite = 0x204,         // a suite that cannot be got or given back
    // Commands 0, 4, 11 and 15 before a successful module setup, or 15 before instance
    // setup: the module has no cache or state to work with and touches nothing.
    NotSetUp = 0x205,
    // A render handed records it cannot use safely: a missing image record or parameter
    // entry, a layer and an output image of different pixel depths, rows shorter than their
    // pixels, or 16-bit rows off even addresses.
    BadRenderInput = 0x206,
    // A window position outside -32768 to 32767: it has no 16.16 point for the coordinate
    // callbacks, so the event maps nothing and changes no parameter.
    BadWindowPoint = 0x207,
    // An event handed a parameter list with a missing entry (or none), or an event record
    // without a coordinate callback it needs: the event changes nothing it cannot compute.
    BadEventInput = 0x208,
};

inline Err FromHost(ErrCode code) { return static_cast<Err>(code); }
inline ErrCode ToHost(Err e) { return static_cast<ErrCode>(e); }

class FirstError {
public:
    bool Ok() const { return code_ == Err::None; }
    void Note(Err e) {  // clean-up notes never overwrite an earlier code
        if (code_ == Err::None) code_ = e;
    }
    void Note(ErrCode e) { Note(FromHost(e)); }
    Err Code() const { return code_; }

private:
    Err code_ = Err::None;
};

}  // namespace zv
