// One render job of the workers: what a worker is asked to render and the numbers it sends back
// with the image, and their encoding into the pool's bytes (worker_pool.h), which carries them
// without reading them. `zelvane render`, `animate` and `view` make the requests; `zelvane
// worker` decodes and renders them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imageio/image_buffer.h"
#include "jobs/band_plan.h"
#include "jobs/worker_pool.h"
#include "session/render_settings.h"

namespace zv::tools {

// What a worker makes of a job's image.
enum class ResultForm : std::uint8_t {
    PngFile,   // writes the PNG file at the request's path, sends no bytes
    ArgbFile,  // writes the .argb file at the request's path, sends no bytes
    RawVideo,  // sends RGBA samples as --raw-video writes them
    ArgbRows,  // sends the rows [top, bottom) of the image in .argb layout
};

// The form in which a worker writes a file of that format.
inline ResultForm FileForm(ImageFormat format) {
    return format == ImageFormat::Argb ? ResultForm::ArgbFile : ResultForm::PngFile;
}

struct RenderRequest {
    std::vector<ParamSetting> settings;  // applied after every parameter is reset
    std::vector<ParamBits> values;       // applied after the settings
    // The frame geometry of this job; downsample.num 0 for the one the worker was started with.
    Rational downsample{0, 1};
    bool deep = false;
    ResultForm form = ResultForm::ArgbFile;
    std::string path;  // of the file to write
    // Rows of the output image that the host asks to render (its extent), and the rows of the
    // result; -1 for the whole image.
    std::int32_t render_top = -1, render_bottom = -1;
    std::int32_t result_top = -1, result_bottom = -1;
};

// Makes r the band: its rows are the result, rendered with the rows around them.
inline void SetBand(RenderRequest* r, const Band& band) {
    r->result_top = band.top;
    r->result_bottom = band.bottom;
    r->render_top = band.render_top;
    r->render_bottom = band.render_bottom;
}

// The job that carries r, its bytes (RawVideo, ArgbRows) into `slot` of the shared result memory
// from slot_offset bytes on (-1: through the pipe).
PoolJob RenderJob(const RenderRequest& r, std::int32_t slot = -1, std::int64_t slot_offset = 0);
// False for bytes that are no request.
bool DecodeRenderRequest(const std::vector<unsigned char>& bytes, RenderRequest* r);

// What a worker sends with a render's image: its size and the pixel passes it ran.
struct RenderNumbers {
    std::int32_t width = 0, height = 0;  // of the whole image
    std::int64_t passes = 0;
};

// The pool's header of a render's result (PoolCallbacks::header_bytes).
inline constexpr std::size_t kRenderHeaderBytes = 16;
std::vector<unsigned char> EncodeRenderNumbers(const RenderNumbers& numbers);
// The numbers of a result whose header has kRenderHeaderBytes, as the pool holds it to; zeros
// for any other.
RenderNumbers RenderNumbersOf(const PoolResult& result);

}  // namespace zv::tools
