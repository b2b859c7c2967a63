// The support library that the module imports: the string cache type and the report of a
// caught standard exception. Declarations only.
#pragma once

#include <cstdint>
#include <exception>

#include "host/string_table.h"

#if defined(_WIN32)
#if defined(KEL_BUILD)
#define KEL_API __declspec(dllexport)
#else
#define KEL_API __declspec(dllimport)
#endif
#else
#define KEL_API __attribute__((visibility("default")))
#endif

// Reports the exception to the user through the host and returns an error code.
KEL_API std::int32_t Kel_TranslateAndReportException(const std::exception& e);
