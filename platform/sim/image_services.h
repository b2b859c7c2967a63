// Wires the host's images into the simulated host: the utility slots NewWorld, DisposeWorld,
// IteratePixels8 and IteratePixels16, the "PF Fill Matte Suite", and the two images a render
// command carries (the layer of parameter 0 and the output image).
#pragma once

#include <cstdint>

#include "sim/pixel_iteration.h"
#include "sim/worlds.h"

namespace zv::sim {

class SimHost;

// The host's image state, kept as an extension of the SimHost.
struct ImageServices {
    Worlds module_worlds;  // what the module made with NewWorld; Live() proves none leaks
    Worlds frame_worlds;   // the layer and output images the host hands to a render
    PixelIteration iteration;
    std::int64_t fills = 0;  // FillRect calls
};

ImageServices& Images(SimHost& host);

// Points the utility slots at the image callbacks and offers "PF Fill Matte Suite" version 2.
void InstallImageServices(SimHost& host);

// New layer and output images of width x height pixels (disposing of earlier ones): the output
// cleared to zero with its extent the whole image, the layer's red, green and blue 0 and its
// alpha `alpha`. The layer becomes parameter 0's image; set it again after parameter setup.
// With fill_layer false the layer stays all zero, for FillLayerRows to fill the rows a render
// will read: the pages of the other rows are never touched.
ErrCode MakeFrameImages(SimHost& host, std::int32_t width, std::int32_t height, bool deep,
                        std::uint32_t alpha, bool fill_layer = true);
// Rows [top, bottom) of the layer: red, green and blue 0, alpha `alpha`.
void FillLayerRows(SimHost& host, std::int32_t top, std::int32_t bottom, std::uint32_t alpha);
// Gives the frame images back; harmless when there are none.
void DisposeFrameImages(SimHost& host);

}  // namespace zv::sim
