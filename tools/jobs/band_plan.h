// How a frame is cut into bands of rows for worker processes: where each band starts, and the
// rows around a band that a worker renders too. Knows no pass: the caller says how many rows
// beyond its edges a band needs.
#pragma once

#include <cstdint>
#include <vector>

namespace zv::tools {

// The rows [top, bottom) that a band's result holds, rendered with the rows [render_top,
// render_bottom) around them (as far as the image has rows).
struct Band {
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t render_top = 0;
    std::int32_t render_bottom = 0;
};

// The first row of each band, and the frame's height after the last, for `jobs` workers that
// each take the next band when free. Rows cost unequally (the inside of the set costs the full
// escape limit): bands of a third of a worker's share even out most of it, and towards the end
// each band is the rows left shared by the workers, so that the last bands are small and the
// workers end close together; none is smaller than a sixteenth of a worker's share, because a
// band that needs a margin renders those rows twice. height >= 1, jobs >= 1.
std::vector<std::int32_t> BalancedBandTops(std::int32_t height, int jobs);

// The first row of band `band` of `bands` equal bands of an image `height` rows high (band
// `bands` gives the height).
std::int32_t EvenBandTop(std::int32_t height, std::int32_t band, std::int32_t bands);

// The band of rows [top, bottom) of an image `height` rows high, with `margin` rows beyond each
// edge where the image has them.
Band BandWithMargin(std::int32_t top, std::int32_t bottom, std::int32_t height,
                    std::int32_t margin);

}  // namespace zv::tools
