// The passes that read neighbouring pixels, by the parameters that turn them on.
#include "session/pass_neighbours.h"

#include "session/param_values.h"

namespace zv::tools {

std::int32_t NeighbourRows(RenderSession& session, bool high_quality) {
    return NeighbourRows(session.Values(), high_quality);
}

std::int32_t NeighbourRows(const std::vector<ParamBits>& values, bool high_quality) {
    const std::uint16_t method = ParamIndexOf("oversample_method");
    const std::uint16_t highlight = ParamIndexOf("edge_highlight");
    const std::uint16_t overlay = ParamIndexOf("overlay");
    if (method == 0 || highlight == 0 || overlay == 0) return kNeighbourRows;
    // A value that is not there counts as on.
    const auto value = [&](std::uint16_t index) -> std::int64_t {
        for (const ParamBits& v : values) {
            if (v.index == index) return static_cast<std::int32_t>(v.bits);
        }
        return -1;
    };
    constexpr std::int32_t kEdgeDetect = 1;
    const std::int64_t m = value(method);
    const bool reads = value(highlight) != 0 || value(overlay) != 0 ||
                       (high_quality && (m == kEdgeDetect || m < 0));
    return reads ? kNeighbourRows : 0;
}

}  // namespace zv::tools
