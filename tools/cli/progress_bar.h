// The zelvane command's progress bar: drawn on a terminal once a render has run for about half
// a second, fed with the share of the work done and what to say about it; it adds the time
// left, estimated from the time so far.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zv::tools {

class ProgressBar {
public:
    // enabled false (quiet, or the stream is not a terminal): never draws.
    ProgressBar(std::FILE* stream, bool enabled, std::chrono::milliseconds delay = kDelay);
    ~ProgressBar() { Finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // done of total rows; totals of 0 or less and counts out of order are taken as they come.
    void Update(std::int32_t done, std::int32_t total);
    // share of the work done, 0 to 1, and what to say before the time left (e.g. "frame 12 of
    // 250, 18.3 fps"; may be empty): "[####....]  42% frame 12 of 250, 18.3 fps, 9 s left".
    // Redrawn when the percentage changes, and at least every kRedraw while it does not.
    void Update(double share, const std::string& what);
    // Clears the bar if one was drawn.
    void Finish();

    // Seconds since the bar was made.
    double Seconds() const;

    static constexpr std::chrono::milliseconds kDelay{500};
    static constexpr std::chrono::milliseconds kRedraw{250};
    static constexpr int kWidth = 40;

private:
    std::FILE* stream_;
    bool enabled_;
    std::chrono::milliseconds delay_;
    bool drawn_ = false;
    int last_percent_ = -1;
    std::size_t last_length_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_draw_;
};

// A time for the user, rounded up to whole seconds: "0 s", "59 s", "1 min 00 s", "2 h 05 min".
std::string Duration(double seconds);

// Whether the stream is an interactive terminal.
bool IsTerminal(std::FILE* stream);

}  // namespace zv::tools
