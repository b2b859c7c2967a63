// Drawing the paths the host's theme stroked onto a rendered frame, so that a person can see the
// orbit in the picture `zelvane interact -o` writes.
#pragma once

#include <vector>

#include "sim/event_window.h"
#include "host/types.h"
#include "imageio/image_buffer.h"

namespace zv::tools {

// Each path as a one-pixel line, window coordinates mapped back to layer pixels through the
// window's transform and then to image pixels by the downsample factor. Every line pixel
// becomes black or white, whichever differs more from the pixel beneath, so the line shows on
// any palette. Points outside the image are clipped.
void DrawPathsOver(ArgbImage* image, const std::vector<sim::StrokedPath>& paths,
                   const sim::WindowTransform& transform, const Rational& downsample);

}  // namespace zv::tools
