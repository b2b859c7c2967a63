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

// The environment variable that names the effect module wherever no option does.
inline constexpr char kModuleVariable[] = "ZELVANE_MODULE";

struct ParamSetting {
    std::string name;  // identifier without PARAM_, lower case
    std::string value;
};

// A parameter's value exactly as the host holds it: a popup's or checkbox's number, an angle's
// 16.16 value, a slider's double, as their bits. Values that events wrote pass as they are,
// even those that --param would refuse (a magnification past the slider's range).
struct ParamBits {
    std::uint16_t index = 0;  // 1 to the parameter count
    std::uint64_t bits = 0;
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
