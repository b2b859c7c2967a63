// The frames one `zelvane animate` renders: a range of the sequence (--frame-range), the frames
// of it that belong to one slice (--slice K/N, every N-th frame), less the frames whose files are
// there already (--skip-existing). Parsing and choosing only: nothing here renders or writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv::tools {

// Frames first to last of the sequence, both included, counted from 0.
struct FrameRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// "A-B" with 0 <= A <= B < frames. False with a one-line reason.
bool ParseFrameRange(const std::string& text, std::int64_t frames, FrameRange* range,
                     std::string* error);

// Slice `index` of `count`: the frames f of the sequence with f mod count == index. Interleaved
// rather than contiguous, so that every slice gets deep and shallow frames of a zoom alike; the
// `count` slices together hold every frame exactly once.
struct Slice {
    std::int64_t index = 0;
    std::int64_t count = 1;
};

inline constexpr std::int64_t kMaxSlices = 1000000;

// "K/N" with whole numbers 0 <= K < N <= kMaxSlices. False with a one-line reason.
bool ParseSlice(const std::string& text, Slice* slice, std::string* error);

// The frames of `range` that belong to `slice`, in increasing order; none when the slice has no
// frame there (more slices than frames).
std::vector<std::int64_t> SliceFrames(FrameRange range, Slice slice);

// Whether a finished frame lies at `path`: a regular file (through links) that is not empty. The
// command's writer renames a file into place only when it is whole, and its temporary files have
// other names, so a file that a killed command was writing is not one.
bool FrameFileExists(const std::string& path);

// Takes out of `frames` those whose file (`name` of the frame) exists, keeping the order of the
// rest; returns how many it took out.
std::int64_t DropExisting(std::vector<std::int64_t>* frames,
                          const std::function<std::string(std::int64_t frame)>& name);

}  // namespace zv::tools
