// The settings of a render session: layer size, depth, quality, downsample, the layer's alpha,
// the parameter settings by name and where the frame goes. Filled by the command line or any
// other front; the session reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types.h"
#include "imageio/image_buffer.h"

namespace zv::tools {

struct ParamSetting {
    std::string name;  // identifier without PARAM_, lower case
    std::string value;
};

struct RenderOptions {
    std::int32_t width = 1920;  // full-resolution layer size
    std::int32_t height = 1080;
    bool deep = false;
    bool high_quality = false;
    Rational downsample{1, 1};
    Rational pixel_aspect{1, 1};
    bool alpha_given = false;
    std::uint32_t alpha = 0;  // the layer's alpha in the depth's units, when given
    std::string layer_png;
    std::vector<ParamSetting> params;
    std::string output = "zelvane.png";
    ImageFormat format = ImageFormat::Png;  // the output's, by its name
    bool quiet = false;
};

}  // namespace zv::tools
