// Math and text services of the simulated host, from the C library: the module's results are
// pinned to these bits. The math runs in the floating-point state its library is written for,
// whatever state the host gives the module.
#include "sim/runtime_callbacks.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sim/fpu_control.h"

namespace zv::sim {

double HostAtan2(double y, double x) {
    const RuntimeMathState state;
    return std::atan2(y, x);
}
double HostExp(double x) {
    const RuntimeMathState state;
    return std::exp(x);
}
double HostLog(double x) {
    const RuntimeMathState state;
    return std::log(x);
}

int HostVsprintf(char* buffer, const char* format, std::va_list args) {
    return std::vsnprintf(buffer, kHostSprintfLimit, format, args);
}

char* HostStrcpy(char* dst, const char* src) { return std::strcpy(dst, src); }

}  // namespace zv::sim
