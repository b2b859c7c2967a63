// The zelvane command's progress bar: drawn on a terminal once a render has run for about half
// a second, fed with the row counts that the host's pixel iteration reports.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace zv::tools {

class ProgressBar {
public:
    // enabled false (quiet, or the stream is not a terminal): never draws.
    ProgressBar(std::FILE* stream, bool enabled);
    ~ProgressBar() { Finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // done of total rows; totals of 0 or less and counts out of order are taken as they come.
    void Update(std::int32_t done, std::int32_t total);
    // Clears the bar if one was drawn.
    void Finish();

    static constexpr std::chrono::milliseconds kDelay{500};
    static constexpr int kWidth = 40;

private:
    std::FILE* stream_;
    bool enabled_;
    bool drawn_ = false;
    int last_percent_ = -1;
    std::chrono::steady_clock::time_point start_;
};

// Whether the stream is an interactive terminal.
bool IsTerminal(std::FILE* stream);

}  // namespace zv::tools
