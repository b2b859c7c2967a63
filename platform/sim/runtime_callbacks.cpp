// Math and text services of the simulated host, from the C library: the module's results are
// pinned to these bits.
#include "sim/runtime_callbacks.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zv::sim {

double HostAtan2(double y, double x) { return std::atan2(y, x); }
double HostExp(double x) { return std::exp(x); }
double HostLog(double x) { return std::log(x); }

int HostVsprintf(char* buffer, const char* format, std::va_list args) {
    return std::vsnprintf(buffer, kHostSprintfLimit, format, args);
}

char* HostStrcpy(char* dst, const char* src) { return std::strcpy(dst, src); }

}  // namespace zv::sim
