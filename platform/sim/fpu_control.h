// The floating-point state the simulated host gives the thread that calls the module. Only the
// x87 control word differs between hosts; SSE state is left as the C runtime set it.
#pragma once

#include <cstdint>

namespace zv::sim {

// 53-bit precision, round to nearest, all exceptions masked: what a Windows host built with
// Microsoft's compiler runs at. MinGW's startup code leaves 64-bit precision (0x037F) instead,
// and MinGW's exp, which computes on the x87 unit, rounds differently under it.
constexpr std::uint16_t kHostX87ControlWord = 0x027F;

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
inline std::uint16_t ReadX87ControlWord() {
    std::uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}
#endif

#if defined(_WIN32) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Called by the host right before every call into the module, as a native host's thread is.
inline void SetHostFloatingPointState() {
    const std::uint16_t word = kHostX87ControlWord;
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}
#else
// Elsewhere the host keeps the C runtime's state: glibc's math does not use the x87 unit.
inline void SetHostFloatingPointState() {}
#endif

}  // namespace zv::sim
