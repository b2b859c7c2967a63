// Math and text services of the simulated host, from the C library: the module's results are
// pinned to these bits.
#include "host/runtime_callbacks.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zv::sim {

double HostAtan2(double y, double x) { return std::atan2(y, x); }
double HostExp(double x) { return std::exp(x); }
// The module asks for two remainders a pixel, mostly of a number less than twice the divisor.
// There the remainder needs no library call: x itself below |y|, else |x| - |y| with x's sign,
// which is exact because the two are within a factor of two. Zeros, infinities and NaN fail
// both tests and go to the library.
double HostFmod(double x, double y) {
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    if (ax < ay) return x;
    if (ax < ay * 2) return std::copysign(ax - ay, x);
    return std::fmod(x, y);
}
double HostLog(double x) { return std::log(x); }

int HostVsprintf(char* buffer, const char* format, std::va_list args) {
    return std::vsnprintf(buffer, kHostSprintfLimit, format, args);
}

char* HostStrcpy(char* dst, const char* src) { return std::strcpy(dst, src); }

}  // namespace zv::sim
