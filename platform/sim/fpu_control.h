// The floating-point state the simulated host gives the thread that calls the module, and the
// state its own runtime maths runs in. Only the x87 control word differs between hosts; SSE
// state is left as the C runtime set it.
#pragma once

#include <cstdint>

namespace zv::sim {

// 53-bit precision, round to nearest, all exceptions masked: what a Windows host built with
// Microsoft's compiler runs at. MinGW's startup code leaves 64-bit precision (0x037F) instead.
constexpr std::uint16_t kHostX87ControlWord = 0x027F;
// 64-bit precision, round to nearest, all exceptions masked: what MinGW's exp, log and atan2,
// which compute on the x87 unit, are written for. Under the host's 53-bit word they lose bits
// (exp then differs from glibc's for about one argument in six).
constexpr std::uint16_t kRuntimeX87ControlWord = 0x037F;

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
inline std::uint16_t ReadX87ControlWord() {
    std::uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}
#endif

#if defined(_WIN32) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
inline void LoadX87ControlWord(std::uint16_t word) {
    __asm__ __volatile__("fldcw %0" : : "m"(word) : "memory");
}

// Called by the host right before every call into the module, as a native host's thread is.
inline void SetHostFloatingPointState() { LoadX87ControlWord(kHostX87ControlWord); }

// Held by a math callback around its call into the C runtime: the runtime's own precision for
// the call, the caller's word back afterwards, so the module never sees a change.
class RuntimeMathState {
public:
    RuntimeMathState() : saved_(ReadX87ControlWord()) {
        LoadX87ControlWord(kRuntimeX87ControlWord);
    }
    ~RuntimeMathState() { LoadX87ControlWord(saved_); }
    RuntimeMathState(const RuntimeMathState&) = delete;
    RuntimeMathState& operator=(const RuntimeMathState&) = delete;

private:
    std::uint16_t saved_;
};
#else
// Elsewhere the host keeps the C runtime's state: glibc's math does not use the x87 unit.
inline void SetHostFloatingPointState() {}
class RuntimeMathState {
public:
    RuntimeMathState() {}
};
#endif

}  // namespace zv::sim
