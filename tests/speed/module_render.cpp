// The frame renderer of the proof test and the benchmarks.
#include "module_render.h"

#include <cstring>

#include "sim/image_services.h"

namespace zv::test {

ModuleRender::ModuleRender(const std::string& module_path) {
    // An empty error_ is what Ok() reports as success, so a failed load returns here with its
    // message and no setup command runs.
    if (!host_.Load(module_path, &error_)) return;
    if (host_.SetUpAll() != 0) error_ = "setup failed";
}

ModuleRender::~ModuleRender() {
    // Prepare leaves its images alive after a render, so they are released here while the module
    // is still set up.
    sim::DisposeFrameImages(host_);
    (void)host_.TearDownAll();
}

void ModuleRender::SetParam(std::uint16_t index, double value) {
    ParamDef& p = host_.Param(index);
    switch (p.kind) {
        case ParamKind::Popup:
            p.u.popup.value = static_cast<std::int32_t>(value);
            break;
        case ParamKind::Checkbox:
            p.u.checkbox.value = static_cast<std::int32_t>(value);
            break;
        case ParamKind::Angle:
            p.u.angle.value = static_cast<Fixed>(value * 65536.0);
            // Angles are 16.16 fixed point: 75 degrees is stored as 4915200.
            break;
        case ParamKind::FloatSlider:
            p.u.slider.value = value;
            break;
        // Any other kind is left untouched, without an error.
        default:
            break;
    }
}

ErrCode ModuleRender::Prepare(const FrameSetup& setup) {
    InData& in = host_.In();
    in.width = setup.width;
    in.height = setup.height;
    in.quality = setup.high_quality ? kQualityHigh : 0;
    for (const auto& [index, value] : setup.params) SetParam(index, value);
    // A full channel in 16-bit pixels is 32768, not 65535.
    const std::uint32_t full = setup.deep ? 32768 : 255;
    if (const ErrCode e = sim::MakeFrameImages(host_, setup.width, setup.height, setup.deep, full);
        e != 0) {
        return e;
    }
    World& layer = host_.Param(PARAM_INPUT).u.layer;
    // This has to follow MakeFrameImages, since it edits the new layer's pixels; only alpha
    // changes, and the colour channels keep their values.
    for (const auto& [x, y] : setup.transparent) {
        if (setup.deep) {
            sim::PixelOf<Pixel16>(layer, x, y)->alpha = 0;
        } else {
            sim::PixelOf<Pixel8>(layer, x, y)->alpha = 0;
        }
    }
    return 0;
}

ErrCode ModuleRender::RenderPrepared() {
    host_.ClearOut();
    return host_.Run(Command::Render);
}

ErrCode ModuleRender::Render(const FrameSetup& setup, std::vector<std::uint8_t>* bytes) {
    if (bytes != nullptr) bytes->clear();
    if (const ErrCode e = Prepare(setup); e != 0) return e;
    const ErrCode e = RenderPrepared();
    if (e == 0 && bytes != nullptr) {
        const World& out = host_.Output();
        // Counts pixel bytes only, so a 19-pixel row gives 152 bytes deep or 76 otherwise; padding
        // within row_bytes never reaches the compared output.
        const std::size_t row = static_cast<std::size_t>(out.width) * (setup.deep ? 8 : 4);
        bytes->resize(row * static_cast<std::size_t>(out.height));
        for (std::int32_t y = 0; y < out.height; ++y) {
            const auto* src = static_cast<const std::uint8_t*>(out.data) +
                              static_cast<std::ptrdiff_t>(y) * out.row_bytes;
            std::memcpy(bytes->data() + row * static_cast<std::size_t>(y), src, row);
        }
    }
    // Comes after the copy, which reads the output image, and also runs when the render command
    // failed.
    sim::DisposeFrameImages(host_);
    return e;
}

}  // namespace zv::test
