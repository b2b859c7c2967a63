// The OBS source's renders through a render session.
#include "session_renderer.h"

#include <algorithm>
#include <mutex>

#include "session/param_values.h"
#include "session/presets.h"
#include "sim/sim_host.h"
#include "sim/worlds.h"
#include "text/number_text.h"

namespace zv::obs {
namespace {

using tools::RenderSession;

// Renders a job by putting its parameters into an effect session and copying the session's output
// out, and reads the catalogue from a short-lived session of its own. The lock returned here is
// taken first by both of these and by the renderer's destructor, since all sessions share it. A
// session's host is made current before the session is opened or rendered. Every render then goes
// in the same order: reset, quality, the job's values, the zoom, the render, the copy.
std::mutex& SessionLock() {
    static std::mutex lock;
    return lock;
}

// Writes the channels by name, so the rows come out packed at width x 4 bytes whatever order
// Pixel8 keeps them in. The cast comes before the product because 32767 x 32767 x 4 is
// 4,294,705,156, more than an int holds.
void CopyFrame(const World& output, Frame* frame) {
    frame->width = output.width;
    frame->height = output.height;
    frame->bgra.resize(static_cast<std::size_t>(output.width) * output.height * 4);
    unsigned char* out = frame->bgra.data();
    for (std::int32_t y = 0; y < output.height; ++y) {
        for (std::int32_t x = 0; x < output.width; ++x) {
            const Pixel8& p = *sim::PixelOf<Pixel8>(output, x, y);
            *out++ = p.blue;
            *out++ = p.green;
            *out++ = p.red;
            *out++ = p.alpha;
        }
    }
}

// Adds to the magnification the session holds now, so the job's parameters must be in place first.
// Render resets them before each frame, so the offset never piles up: from 2, at speed 0.5 after 4
// seconds, `by` is 2 and the result 4, if the valid range reaches that far.
bool Zoom(RenderSession& session, double by, std::string* error) {
    const std::int32_t set = session.Param(tools::ParamIndexOf("set_choice")).u.popup.value;
    const char* name = set == 5 || set == 6 ? "julia_magnification" : "mandel_magnification";
    const SliderValue& s = session.Param(tools::ParamIndexOf(name)).u.slider;
    const double value = std::clamp(s.value + by, double(s.valid_min), double(s.valid_max));
    return session.SetParams({{name, tools::NumberText(value)}}, error);
}

// The values a preset gives the parameters it names, read back from the session.
bool PresetControls(RenderSession& session, const tools::Preset& preset, PresetValues* presets,
                    std::string* error) {
    session.ResetParams();
    const std::vector<tools::ParamSetting> settings = tools::PresetSettings(preset);
    if (!session.SetParams(settings, error)) return false;
    std::vector<ControlValue>& values = (*presets)[preset.name];
    for (const tools::ParamSetting& s : settings) {
        const ParamDef& def = session.Param(tools::ParamIndexOf(s.name));
        double v = def.u.slider.value;
        if (def.kind == ParamKind::Popup) v = def.u.popup.value;
        if (def.kind == ParamKind::Checkbox) v = def.u.checkbox.value;
        // An angle is fixed point with 65536 units to a degree: 2949120 is 45 degrees.
        if (def.kind == ParamKind::Angle) v = def.u.angle.value / 65536.0;
        values.push_back({s.name, v});
    }
    session.ResetParams();
    return true;
}

}  // namespace

bool ReadSourceCatalogue(const std::string& module_path, SourceCatalogue* catalogue,
                         std::string* error) {
    const std::lock_guard guard(SessionLock());
    auto session = tools::NewDetachedSession();
    bool ok = false;
    {
        const sim::SimHost::CurrentScope scope(&session->Host());
        tools::RenderOptions o;
        // Only definitions and values are read from this session and nothing is rendered, so a
        // tiny frame is enough.
        o.width = 8;
        o.height = 8;
        ok = session->Open(module_path, o, nullptr, error);
        if (ok) {
            std::vector<ParamDef> defs;
            // Starts at 1, so that defs[n] is parameter n + 1, the numbering SourceParams relies
            // on.
            for (std::uint16_t i = 1; i <= session->ParamCount(); ++i) {
                defs.push_back(session->Registered(i));
            }
            catalogue->params = SourceParams(defs);  // copies the items while the module holds them
        }
        // `ok` in the condition skips the presets when the open failed and stops at the first one
        // that cannot be applied; the session is ended either way.
        for (int i = 0; ok && i < tools::kPresetCount; ++i) {
            ok = PresetControls(*session, tools::kPresets[i], &catalogue->presets, error);
        }
    }
    tools::EndDetachedSession(session);
    return ok;
}

SessionRenderer::~SessionRenderer() {
    const std::lock_guard guard(SessionLock());
    tools::EndDetachedSession(session_);
}

bool SessionRenderer::Render(const RenderJob& job, double seconds, Frame* frame,
                             std::string* error) {
    const std::lock_guard guard(SessionLock());
    if (!session_ || width_ != job.width || height_ != job.height) {
        tools::EndDetachedSession(session_);
        session_ = tools::NewDetachedSession();
        const sim::SimHost::CurrentScope scope(&session_->Host());
        tools::RenderOptions o;
        o.width = width_ = job.width;
        o.height = height_ = job.height;
        if (!session_->Open(module_path_, o, nullptr, error)) {
            tools::EndDetachedSession(session_);
            return false;
        }
    }
    RenderSession& session = *session_;
    // The scope opened above ended with its block, so the host is made current again, for a new
    // session and a kept one alike.
    const sim::SimHost::CurrentScope scope(&session.Host());
    // Takes back what the last job and the last zoom step wrote; a parameter this job does not
    // name would otherwise keep its old value.
    session.ResetParams();
    session.SetHighQuality(job.high_quality);
    if (!session.SetParams(job.params, error)) return false;
    if (job.zoom_speed != 0 && !Zoom(session, job.zoom_speed * seconds, error)) return false;
    if (!session.Render(error)) return false;
    CopyFrame(session.Output(), frame);
    return true;
}

}  // namespace zv::obs
