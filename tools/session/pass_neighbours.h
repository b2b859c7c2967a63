// What the command knows of the module beyond what it registers: which parameter values make a
// render's passes read the pixels around each pixel, and how far. A frame split into bands of
// rows needs those rows rendered beyond each band's edges to give the bytes of one render.
#pragma once

#include <cstdint>

#include "session/render_session.h"

namespace zv::tools {

// Edge Detect at high quality, Edge Highlight and the overlay outline read the 3 x 3 block
// around each pixel in a temporary image the size of the output, which holds only what the
// passes rendered: each row of a band needs the rows next to it.
inline constexpr std::int32_t kNeighbourRows = 1;

// The rows beyond a band's edges that a render with the session's parameters at this render
// quality needs: kNeighbourRows where a pass compares neighbouring pixels, else 0 (the plain
// pass and Brute Force read each pixel's own samples only). kNeighbourRows when a parameter
// cannot be found, which costs only the margin.
std::int32_t NeighbourRows(RenderSession& session, bool high_quality);

}  // namespace zv::tools
