// Progress bar drawing.
#include "progress_bar.h"

#include <unistd.h>

namespace zv::tools {

// Draws a one-line text bar in place. Update first draws once kDelay has passed since
// construction, then redraws only when the whole percentage changes; Finish, which the destructor
// also calls, blanks the line.
ProgressBar::ProgressBar(std::FILE* stream, bool enabled)
    : stream_(stream), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

void ProgressBar::Update(std::int32_t done, std::int32_t total) {
    if (!enabled_ || total <= 0) return;
    if (!drawn_ && std::chrono::steady_clock::now() - start_ < kDelay) return;
    // Held in 64 bits so that the multiplication by 100 below cannot overflow for large row
    // counts.
    const std::int64_t clamped = done < 0 ? 0 : (done > total ? total : done);
    const int percent = static_cast<int>(clamped * 100 / total);
    if (drawn_ && percent == last_percent_) return;
    last_percent_ = percent;
    drawn_ = true;
    char bar[kWidth + 1];
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stream_, "\r[%s] %3d%%", bar, percent);
    std::fflush(stream_);
}

void ProgressBar::Finish() {
    if (!drawn_) return;
    // 48 blanks cover the bar's 47 columns: 42 with brackets, a space and four for the percentage.
    std::fprintf(stream_, "\r%*s\r", kWidth + 8, "");
    std::fflush(stream_);
    drawn_ = false;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

}  // namespace zv::tools
