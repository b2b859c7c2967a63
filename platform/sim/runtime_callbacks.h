// The standard-library services of the utility table: math, sprintf and strcpy, as the host
// offers them. Plain functions with the table's signatures; they count nothing themselves.
#pragma once

#include <cmath>
#include <cstdarg>

#include "host/records.h"

namespace zv::sim {

double HostAtan2(double y, double x);
double HostExp(double x);
// The module asks for two remainders a pixel, mostly of a number less than twice the divisor.
// There the remainder needs no library call: x itself below |y|, else |x| - |y| with x's sign,
// which is exact because the two are within a factor of two. Zeros, infinities and NaN fail
// both tests and go to the library. Inline, so that the callback makes no call of its own.
inline double HostFmod(double x, double y) {
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    if (ax < ay) return x;
    if (ax < ay * 2) return std::copysign(ax - ay, x);
    return std::fmod(x, y);
}
double HostLog(double x);
// Writes at most kHostSprintfLimit bytes, terminator included: the only buffer the module
// formats into is the message buffer.
int HostVsprintf(char* buffer, const char* format, std::va_list args);
char* HostStrcpy(char* dst, const char* src);

inline constexpr int kHostSprintfLimit = kMessageSize;

}  // namespace zv::sim
