// The standard-library services of the utility table: math, sprintf and strcpy, as the host
// offers them. Plain functions with the table's signatures; they count nothing themselves.
#pragma once

#include <cstdarg>

#include "host/records.h"

namespace zv::sim {

double HostAtan2(double y, double x);
double HostExp(double x);
double HostFmod(double x, double y);
double HostLog(double x);
// Writes at most kHostSprintfLimit bytes, terminator included: the only buffer the module
// formats into is the message buffer.
int HostVsprintf(char* buffer, const char* format, std::va_list args);
char* HostStrcpy(char* dst, const char* src);

inline constexpr int kHostSprintfLimit = kMessageSize;

}  // namespace zv::sim
