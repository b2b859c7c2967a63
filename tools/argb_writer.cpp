// Raw .argb files: the image's bytes are the file.
#include "argb_writer.h"

namespace zv::tools {

bool WriteArgb(const std::string& path, const ArgbImage& image, std::string* error) {
    return WriteFileAtomically(path, image.bytes, error);
}

}  // namespace zv::tools
