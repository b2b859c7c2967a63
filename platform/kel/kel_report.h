// The host's side of the support-library stand-in: where a reported exception's text goes.
#pragma once

#include <cstdint>
#include <string>

#include "host/kel.h"

// The code Kel_TranslateAndReportException returns for every exception it reports.
constexpr std::int32_t kKelReportedCode = 4000;

// The text of the most recently reported exception ("" when none), and a way to clear it.
KEL_API std::string Kel_LastReportedText();
KEL_API void Kel_ClearReported();
// How many exceptions have been reported since the last clear.
KEL_API int Kel_ReportCount();
