// The passes that read neighbouring pixels, by the parameters that turn them on.
#include "session/pass_neighbours.h"

#include "session/param_values.h"

namespace zv::tools {

// Looks up the three parameters by name and reads their current values from the session: either
// checkbox, edge highlight or overlay, gives 1 row at both qualities, while the method popup
// counts only when high_quality is set and it holds 1.
std::int32_t NeighbourRows(RenderSession& session, bool high_quality) {
    const std::uint16_t method = ParamIndexOf("oversample_method");
    const std::uint16_t highlight = ParamIndexOf("edge_highlight");
    const std::uint16_t overlay = ParamIndexOf("overlay");
    if (method == 0 || highlight == 0 || overlay == 0) return kNeighbourRows;
    constexpr std::int32_t kEdgeDetect = 1;
    const bool reads = session.Param(highlight).u.checkbox.value != 0 ||
                       session.Param(overlay).u.checkbox.value != 0 ||
                       (high_quality && session.Param(method).u.popup.value == kEdgeDetect);
    return reads ? kNeighbourRows : 0;
}

}  // namespace zv::tools
