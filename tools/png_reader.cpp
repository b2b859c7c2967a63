// PNG decoding through libpng's simplified reading interface.
#include "png_reader.h"

#include <png.h>

#include <cstring>

namespace zv::tools {

bool ReadPngAlpha(const std::string& path, AlphaPlane* plane, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        *error = "cannot read " + path + ": " + image.message;
        return false;
    }
    // 16-bit linear samples keep the file's alpha exactly for 16-bit and 8-bit files alike.
    image.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
    std::vector<std::uint16_t> rgba(PNG_IMAGE_SIZE(image) / sizeof(std::uint16_t));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        *error = "cannot decode " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    plane->width = image.width;
    plane->height = image.height;
    plane->alpha.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < plane->alpha.size(); ++i) plane->alpha[i] = rgba[i * 4 + 3];
    return true;
}

}  // namespace zv::tools
