// The support-library stand-in: reports a caught standard exception by keeping its text where
// the simulated host shows it, and answers with one fixed code.
#include <mutex>
#include <string>

#include "kel_report.h"

namespace {
std::mutex g_mutex;
std::string g_text;
int g_count = 0;
}  // namespace

std::int32_t Kel_TranslateAndReportException(const std::exception& e) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_text = e.what();
    ++g_count;
    return kKelReportedCode;
}

std::string Kel_LastReportedText() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_text;
}

void Kel_ClearReported() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_text.clear();
    g_count = 0;
}

int Kel_ReportCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_count;
}
