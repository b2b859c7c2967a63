// PNG files in a build without libpng (Debian packages none for MinGW-w64): every PNG request
// fails with a reason that points to the raw .argb output, which needs no library.
#include "png_reader.h"
#include "png_writer.h"

namespace zv::tools {
namespace {

constexpr char kNoPng[] = "this build of zelvane has no PNG support; use --argb";

}  // namespace

bool WritePng(const std::string&, const ImageRows&, std::string* error) {
    *error = kNoPng;
    return false;
}

bool ReadPngAlpha(const std::string&, AlphaPlane*, std::string* error) {
    *error = kNoPng;
    return false;
}

}  // namespace zv::tools
