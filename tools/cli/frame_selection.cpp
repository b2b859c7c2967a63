// Frame ranges, slices and the frames whose files exist, for `zelvane animate`.
#include "cli/frame_selection.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "text/quoted.h"

namespace zv::tools {
namespace {

// Decimal digits only, at most 9 of them: no sign, no blank, nothing after.
bool WholeNumber(const std::string& digits, std::int64_t* value) {
    // The digit cap keeps the number far inside the range of std::stoll, so the conversion below
    // cannot throw. On false *value is untouched.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *value = std::stoll(digits);
    return true;
}

}  // namespace

bool ParseFrameRange(const std::string& text, std::int64_t frames, FrameRange* range,
                     std::string* error) {
    // The split is at the first dash, so "3-7-9" leaves "7-9" as the second part, which is
    // refused, and "-5" is refused for its empty first part.
    const std::size_t dash = text.find('-');
    FrameRange r;
    if (dash == std::string::npos || !WholeNumber(text.substr(0, dash), &r.first) ||
        !WholeNumber(text.substr(dash + 1), &r.last) || r.first > r.last || r.last >= frames) {
        *error = "--frame-range takes A-B with 0 <= A <= B <= " + std::to_string(frames - 1) +
                 " (the last of the --frames), not " + Quoted(text);
        return false;
    }
    *range = r;
    return true;
}

bool ParseSlice(const std::string& text, Slice* slice, std::string* error) {
    const std::size_t slash = text.find('/');
    Slice s;
    // The test for npos has to come first: npos + 1 would wrap to 0 and parse the whole text as N.
    if (slash == std::string::npos || !WholeNumber(text.substr(0, slash), &s.index) ||
        !WholeNumber(text.substr(slash + 1), &s.count) || s.count < 1 || s.count > kMaxSlices) {
        *error =
            "--slice takes K/N, whole numbers with 0 <= K < N <= " + std::to_string(kMaxSlices) +
            " (e.g. 0/4 to 3/4), not " + Quoted(text);
        return false;
    }
    if (s.index >= s.count) {
        *error = "--slice takes K from 0 to N - 1, not " + Quoted(text) +
                 " (a task number that counts from 1 needs 1 taken off)";
        return false;
    }
    *slice = s;
    return true;
}

std::vector<std::int64_t> SliceFrames(FrameRange range, Slice slice) {
    // For range 10 to 20 and slice 1/4: 10 % 4 is 2, (1 - 2 + 4) % 4 is 3, so f starts at 13 and
    // the result is 13, 17. Adding count keeps the left side of % from going negative.
    std::vector<std::int64_t> frames;
    // The slice's first frame at or after range.first, then every count-th one.
    std::int64_t f =
        range.first + (slice.index - range.first % slice.count + slice.count) % slice.count;
    if (f <= range.last) {
        frames.reserve(static_cast<std::size_t>((range.last - f) / slice.count + 1));
    }
    for (; f <= range.last; f += slice.count) frames.push_back(f);
    return frames;
}

bool FrameFileExists(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    // An error while asking counts as no finished file, so DropExisting keeps that frame in the
    // list.
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return !ec && size > 0;
}

std::int64_t DropExisting(std::vector<std::int64_t>* frames,
                          const std::function<std::string(std::int64_t frame)>& name) {
    const auto kept = std::remove_if(frames->begin(), frames->end(), [&](std::int64_t frame) {
        return FrameFileExists(name(frame));
    });
    // Counted before the erase, which invalidates kept and moves the end.
    const auto dropped = static_cast<std::int64_t>(frames->end() - kept);
    frames->erase(kept, frames->end());
    return dropped;
}

}  // namespace zv::tools
