// The band plan of a frame rendered on worker processes.
#include "jobs/band_plan.h"

#include <algorithm>

namespace zv::tools {

// Cuts a frame's height into bands of rows, in equal shares or in shrinking ones, and widens a
// band by a margin.
std::vector<std::int32_t> BalancedBandTops(std::int32_t height, int jobs) {
    const std::int32_t most = std::max<std::int32_t>(1, (height + 3 * jobs - 1) / (3 * jobs));
    const std::int32_t least = std::max<std::int32_t>(1, height / (16 * jobs));
    std::vector<std::int32_t> tops = {0};
    for (std::int32_t top = 0; top < height;) {
        const std::int32_t left = height - top;
        // With 1000 rows and 4 jobs, most is 84 and least is 15: the first share of 250 is cut to
        // 84, 100 rows left give 25, and 40 left give 10, raised to 15.
        const std::int32_t shared = std::clamp((left + jobs - 1) / jobs, least, most);
        top += std::min(left, shared);
        tops.push_back(top);
    }
    return tops;
}

std::int32_t EvenBandTop(std::int32_t height, std::int32_t band, std::int32_t bands) {
    // Multiplied in 64 bits, as height times band can pass 32. For 10 rows in 3 bands the tops are
    // 0, 3 and 6.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(height) * band / bands);
}

Band BandWithMargin(std::int32_t top, std::int32_t bottom, std::int32_t height,
                    std::int32_t margin) {
    return Band{top, bottom, std::max(top - margin, 0), std::min(bottom + margin, height)};
}

}  // namespace zv::tools
