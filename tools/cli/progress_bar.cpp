// Progress bar drawing.
#include "cli/progress_bar.h"

#include <unistd.h>

#include <cmath>

namespace zv::tools {

// Draws a one-line progress bar by rewriting the same line after a carriage return. Both Update
// forms end in the one taking a share, which decides whether to draw, estimates the time left from
// the time since construction, and remembers the line's length so that the next draw or Finish can
// blank it.
ProgressBar::ProgressBar(std::FILE* stream, bool enabled, std::chrono::milliseconds delay)
    : stream_(stream), enabled_(enabled), delay_(delay), start_(std::chrono::steady_clock::now()) {}

double ProgressBar::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressBar::Update(std::int32_t done, std::int32_t total) {
    if (total <= 0) return;
    // Counts outside the range are pulled in: -3 of 10 draws as 0, 12 of 10 as 10.
    const std::int64_t clamped = done < 0 ? 0 : (done > total ? total : done);
    Update(static_cast<double>(clamped) / total, std::string());
}

void ProgressBar::Update(double share, const std::string& what) {
    // Written as a negated comparison so that NaN is refused too.
    if (!enabled_ || !(share >= 0)) return;
    const auto now = std::chrono::steady_clock::now();
    // The delay holds back only the first draw, so a short run shows nothing.
    if (!drawn_ && now - start_ < delay_) return;
    if (share > 1) share = 1;
    const int percent = static_cast<int>(share * 100);
    if (drawn_ && percent == last_percent_ && now - last_draw_ < kRedraw) return;
    last_percent_ = percent;
    last_draw_ = now;
    drawn_ = true;
    std::string line = "\r[";
    // Whole-number division: 42 percent fills 16 of the 40 cells.
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i) line += i < filled ? '#' : '.';
    char number[8];
    std::snprintf(number, sizeof number, "] %3d%%", percent);
    line += number;
    std::string text = what;
    if (share > 0) {
        // Assumes a steady pace: 10 s spent at a share of 0.25 leaves 10 * 0.75 / 0.25 = 30 s. A
        // share of 0 is kept out because it would divide by zero.
        const double left = Seconds() * (1 - share) / share;
        text += (text.empty() ? "" : ", ") + Duration(left) + " left";
    }
    if (!text.empty()) line += " " + text;
    const std::size_t length = line.size();
    // Spaces cover the tail of a longer line drawn before.
    if (length < last_length_) line += std::string(last_length_ - length, ' ');
    last_length_ = length;
    std::fputs(line.c_str(), stream_);
    std::fflush(stream_);
}

void ProgressBar::Finish() {
    if (!drawn_) return;
    std::fprintf(stream_, "\r%*s\r", static_cast<int>(last_length_), "");
    std::fflush(stream_);
    // Makes a second call, such as the destructor's, do nothing.
    drawn_ = false;
}

std::string Duration(double seconds) {
    const double whole = std::ceil(seconds > 0 ? seconds : 0);
    // The cap keeps the conversion in range for huge or infinite estimates.
    const long long s = whole < 1e12 ? static_cast<long long>(whole) : 999999999999LL;
    char text[48];
    if (s < 60) {
        std::snprintf(text, sizeof text, "%lld s", s);
    } else if (s < 3600) {
        std::snprintf(text, sizeof text, "%lld min %02lld s", s / 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld h %02lld min", s / 3600, s % 3600 / 60);
    }
    return text;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

}  // namespace zv::tools
