// PNG layers in a build without libpng (Debian packages none for MinGW-w64): a --layer file
// cannot be read, and the message names the option that sets the layer's alpha without one.
#include "cli/options.h"
#include "cli/png_reader.h"

namespace zv::tools {

struct LayerPng::Decoder {};
LayerPng::LayerPng() = default;
LayerPng::~LayerPng() = default;

bool LayerPng::Open(const std::string& path, std::string* error) {
    *error = "cannot read " + Quoted(path) +
             ": this build of zelvane reads no PNG files; give the layer's alpha with --alpha";
    return false;
}

bool LayerPng::Fill(World&, std::string* error) {
    *error = "this build of zelvane reads no PNG files";
    return false;
}

}  // namespace zv::tools
