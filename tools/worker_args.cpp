// The session options handed to a worker process, and how a frame is cut into its bands.
#include <algorithm>
#include <cstring>
#include <string>

#include "render_options.h"
#include "worker_pool.h"

namespace zv::tools {

bool ReadJobs(const Options& options, int fallback, int* jobs, std::string* error) {
    const long long n = options.Integer("jobs", fallback);
    if (n < 1 || n > kMaxJobs) {
        *error = "--jobs takes 1 to " + std::to_string(kMaxJobs) + ", not " + std::to_string(n);
        return false;
    }
    std::string why;
    if (n > 1 && !WorkersAvailable(&why)) {
        *error = "--jobs " + std::to_string(n) + ": " + why;
        return false;
    }
    *jobs = static_cast<int>(n);
    return true;
}

std::vector<std::string> SessionArgs(const Options& options) {
    // Everything else the worker reads as the command did; its parameters come again with each
    // job (after a reset), and it writes no file.
    static constexpr const char* kNotForWorkers[] = {"output", "jobs", "quiet"};
    std::vector<std::string> args;
    for (int i = 0; i < kRenderOptionCount; ++i) {
        const OptionRow& row = kRenderOptionRows[i];
        bool skip = false;
        for (const char* name : kNotForWorkers) skip = skip || std::strcmp(row.name, name) == 0;
        if (skip) continue;
        for (const std::string& value : options.All(row.name)) {
            args.push_back(std::string("--") + row.name +
                           (row.kind == OptionKind::Flag ? "" : "=" + value));
        }
    }
    return args;
}

// Rows cost unequally (the inside of the set costs the full escape limit), and a band goes to
// whichever worker is free: bands of a third of a worker's share even out most of it, and
// towards the end each band is the rows left shared by the workers, so that the last bands are
// small and the workers end close together. Where the passes compare neighbouring pixels every band
// costs 2 x kBandMargin rows rendered twice, so none is smaller than a sixteenth of a worker's
// share.
std::vector<std::int32_t> BandTops(std::int32_t height, int jobs) {
    const std::int32_t most = std::max<std::int32_t>(1, (height + 3 * jobs - 1) / (3 * jobs));
    const std::int32_t least = std::max<std::int32_t>(1, height / (16 * jobs));
    std::vector<std::int32_t> tops = {0};
    for (std::int32_t top = 0; top < height;) {
        const std::int32_t left = height - top;
        const std::int32_t shared = std::clamp((left + jobs - 1) / jobs, least, most);
        top += std::min(left, shared);
        tops.push_back(top);
    }
    return tops;
}

// Edge Detect at high quality, Edge Highlight and the overlay outline compare each pixel with
// its neighbours, in a temporary image the size of the output; the plain pass and Brute Force
// read each pixel's own samples only. A parameter that cannot be found costs only the margin.
bool PassesReadNeighbours(const std::vector<ParamBits>& values, bool high) {
    const std::uint16_t method = ParamIndexOf("oversample_method");
    const std::uint16_t highlight = ParamIndexOf("edge_highlight");
    const std::uint16_t overlay = ParamIndexOf("overlay");
    if (method == 0 || highlight == 0 || overlay == 0) return true;
    const auto value = [&](std::uint16_t index) -> std::int64_t {
        for (const ParamBits& v : values) {
            if (v.index == index) return static_cast<std::int32_t>(v.bits);
        }
        return -1;  // not there: as if it were on
    };
    constexpr std::int32_t kEdgeDetect = 1;
    const std::int64_t m = value(method);
    return value(highlight) != 0 || value(overlay) != 0 || (high && (m == kEdgeDetect || m < 0));
}

}  // namespace zv::tools
