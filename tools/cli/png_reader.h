// Reading the alpha of a PNG file into the zelvane command's input layer (--layer), decoded a
// row at a time and scaled to the layer as the rows come, so that the file's size, not the
// picture's, bounds the memory: one row of the file and two small tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/world.h"
#include "session/render_session.h"

namespace zv::tools {

// The largest PNG a layer is read from: each side at most 65535 pixels and at most 2^30 pixels
// in all (a 32768 x 32768 picture, the largest layer). A header beyond it is refused before
// anything is decoded.
inline constexpr std::uint32_t kMaxLayerPngSide = 65535;
inline constexpr std::uint64_t kMaxLayerPngPixels = std::uint64_t{1} << 30;

class LayerPng final : public LayerSource {
public:
    LayerPng();
    ~LayerPng();
    LayerPng(const LayerPng&) = delete;
    LayerPng& operator=(const LayerPng&) = delete;

    // Opens the file and reads its header. False with a one-line reason naming the file when
    // it cannot be read (a directory, no such file, a read error), is no PNG, or is beyond the
    // limits above.
    bool Open(const std::string& path, std::string* error);
    // Decodes the rows the layer needs, and sets the alpha of every layer pixel to the file's
    // alpha at the nearest pixel: file pixel (x * W / w, y * H / h) for layer pixel (x, y), in
    // the layer's depth (opaque where the file has no alpha; a tRNS colour is clear). The rows
    // after the last one the layer samples are not decoded. A second Fill (new frame images)
    // opens and decodes the file again. False with a reason naming the file.
    bool Fill(World& layer, std::string* error) override;

    struct Decoder;  // libpng's state, in the .cpp file

private:
    std::string path_;
    std::unique_ptr<Decoder> decoder_;
};

}  // namespace zv::tools
