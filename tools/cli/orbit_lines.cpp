// One-pixel lines over a rendered frame, in the colour that contrasts with each pixel beneath.
#include "cli/orbit_lines.h"

#include <cmath>
#include <cstdlib>

namespace zv::tools {

namespace {

void Plot(ArgbImage* image, long x, long y) {
    if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(image->width) +
                          static_cast<std::size_t>(x);
    const double full = image->deep ? 32768.0 : 255.0;
    // Rec. 601 luma of the pixel beneath: dark pixels get white, light ones black.
    const double luma =
        (0.299 * image->Get(i, 1) + 0.587 * image->Get(i, 2) + 0.114 * image->Get(i, 3)) / full;
    const std::uint16_t v = luma < 0.5 ? static_cast<std::uint16_t>(full) : 0;
    image->Set(i, 0, static_cast<std::uint16_t>(full));
    for (const int c : {1, 2, 3}) image->Set(i, c, v);
}

// Bresenham from (x0, y0) to (x1, y1), both ends included.
void Line(ArgbImage* image, long x0, long y0, long x1, long y1) {
    const long dx = std::labs(x1 - x0);
    const long dy = -std::labs(y1 - y0);
    const long sx = x0 < x1 ? 1 : -1;
    const long sy = y0 < y1 ? 1 : -1;
    long err = dx + dy;
    for (;;) {
        Plot(image, x0, y0);
        if (x0 == x1 && y0 == y1) return;
        const long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Window pixel to image pixel; far-off points are pulled in so the line stays a line.
long ToImage(float w, double offset, double scale, double downsample) {
    const double v = std::floor((static_cast<double>(w) - offset) / scale * downsample);
    constexpr double kLimit = 1 << 20;
    if (std::isnan(v)) return static_cast<long>(-kLimit);
    return static_cast<long>(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v);
}

}  // namespace

void DrawPathsOver(ArgbImage* image, const std::vector<sim::StrokedPath>& paths,
                   const sim::WindowTransform& t, const Rational& downsample) {
    const double ds = static_cast<double>(downsample.num) / downsample.den;
    for (const sim::StrokedPath& path : paths) {
        long lx = 0;
        long ly = 0;
        for (const sim::PathSegment& s : path.segments) {
            const long x = ToImage(s.x, t.offset_x, t.scale, ds);
            const long y = ToImage(s.y, t.offset_y, t.scale, ds);
            if (s.op == 'M') {
                Plot(image, x, y);
            } else {
                Line(image, lx, ly, x, y);
            }
            lx = x;
            ly = y;
        }
    }
}

}  // namespace zv::tools
