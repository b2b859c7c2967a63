// The OBS source module: source `zelvane`, "Zelvane Fractal", an asynchronous video source whose
// frames the render thread makes through a render session of the unchanged effect module, as
// every other host of ours does. The module is $ZELVANE_MODULE, else the effect module file
// beside this one.
#include <obs-module.h>
#include <util/platform.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "render_thread.h"
#include "session/module_beside.h"
#include "session/presets.h"
#include "session_renderer.h"
#include "source_settings.h"

// Registers a video input source with OBS and ties its callbacks to one render thread per source.
// Loading reads the catalogue from the effect module and registers the source only if that worked;
// the parameters' properties and defaults are then built from the catalogue. A settings update
// becomes a job for the source's thread, showing the source starts that thread, and hiding it asks
// the thread to end. Finished frames go to OBS straight from the render thread. Callbacks that do
// more than return a constant run their work inside Guarded.
OBS_DECLARE_MODULE()

namespace zv::obs {
namespace {

// OBS saves this id in scene files and finds the source type by it, so changing it would cut
// existing scenes off from their sources.
constexpr char kSourceId[] = "zelvane";
constexpr char kDisplayName[] = "Zelvane Fractal";

// The text is passed as an argument and not as the format, so a percent sign in a path or message
// prints as it is.
void Report(int level, const std::string& text) { blog(level, "[zelvane] %s", text.c_str()); }

// The function passes its own address, which lies inside this plugin's binary, as the place to
// look beside.
std::string ModulePath() { return tools::ModuleBeside(reinterpret_cast<const void*>(&ModulePath)); }

// The error stays empty when the module was read well; Create makes no source while it holds a
// text.
struct Catalogue : SourceCatalogue {
    std::string error;
};

// Read once, when OBS loads the module; the effect module is unloaded again after.
Catalogue& TheCatalogue() {
    // Built at the first call and shared by all sources. obs_module_load fills it before the
    // source is registered and the callbacks only read it, so they take no lock.
    static Catalogue catalogue;
    return catalogue;
}

// Borrows the settings object without taking a reference, so an instance must not outlive the
// callback that was given the pointer.
class ObsSettings : public SettingsEditor {
public:
    explicit ObsSettings(obs_data_t* data) : data_(data) {}
    // OBS keeps user values apart from defaults. The getters below fall back to the default, so
    // this is the one way to tell that the user chose a value.
    bool IsSet(const char* name) const override { return obs_data_has_user_value(data_, name); }
    double Double(const char* name) const override { return obs_data_get_double(data_, name); }
    long long Int(const char* name) const override { return obs_data_get_int(data_, name); }
    bool Bool(const char* name) const override { return obs_data_get_bool(data_, name); }
    std::string String(const char* name) const override {
        const char* s = obs_data_get_string(data_, name);
        // Building a std::string from a null pointer is undefined, hence the check.
        return s != nullptr ? s : "";
    }
    void Unset(const char* name) override { obs_data_unset_user_value(data_, name); }
    void SetDouble(const char* name, double v) override { obs_data_set_double(data_, name, v); }
    void SetInt(const char* name, long long v) override { obs_data_set_int(data_, name, v); }
    void SetBool(const char* name, bool v) override { obs_data_set_bool(data_, name, v); }
    void SetString(const char* name, const std::string& v) override {
        obs_data_set_string(data_, name, v.c_str());
    }

private:
    obs_data_t* data_;
};

// What OBS holds as the source's data pointer. The obs_source_t is borrowed; destroying this stops
// and joins the thread, so no frame is handed to the source afterwards.
struct Source {
    obs_source_t* source;
    RenderThread thread;

    // These callbacks run on the render thread. Frames are delivered while RenderThread holds its
    // lock, so Output must not call Set, Start or RequestStop on the same thread: each takes that
    // lock and would deadlock.
    explicit Source(obs_source_t* s)
        : source(s),
          thread([] { return std::make_unique<SessionRenderer>(ModulePath()); },
                 [s](const Frame& f) { Output(s, f); },
                 [](const std::string& e) { Report(LOG_WARNING, e); }) {}

    static void Output(obs_source_t* source, const Frame& f) {
        // The braces zero the planes and fields that a single-plane BGRA frame does not use.
        obs_source_frame frame{};
        // The OBS field is not const, though the pixels are only read.
        frame.data[0] = const_cast<std::uint8_t*>(f.bgra.data());
        // Rows have no padding: a width of 1920 gives 7680 bytes a row.
        frame.linesize[0] = static_cast<std::uint32_t>(f.width) * 4;
        frame.width = static_cast<std::uint32_t>(f.width);
        frame.height = static_cast<std::uint32_t>(f.height);
        frame.format = VIDEO_FORMAT_BGRA;
        frame.full_range = true;
        frame.timestamp = os_gettime_ns();
        obs_source_output_video(source, &frame);  // OBS copies the frame
    }

    // Settings that make no job are logged and leave the thread with the job it had, so the last
    // good picture stays. Works with the thread stopped too: the job is kept until Start.
    void Update(obs_data_t* settings) {
        RenderJob job;
        std::string error;
        if (!ReadJob(TheCatalogue().params, ObsSettings(settings), &job, &error)) {
            Report(LOG_WARNING, error);
            return;
        }
        thread.Set(job);
    }
};

// Nothing may unwind into OBS, a C program: a failure of the work itself (no memory) is logged.
template <typename Work>
void Guarded(const char* name, Work&& work) noexcept {
    // Callers set their result to the failure value (null or false) beforehand and change it
    // inside the work, so work that throws early still leaves something valid to return.
    try {
        work();
    } catch (const std::exception& e) {
        Report(LOG_ERROR, std::string(name) + ": " + e.what());
    } catch (...) {
        Report(LOG_ERROR, std::string(name) + " failed");
    }
}

const char* GetName(void*) { return kDisplayName; }

void* Create(obs_data_t* settings, obs_source_t* source) {
    Source* made = nullptr;
    Guarded("create", [&] {
        if (!TheCatalogue().error.empty()) return;
        // Unbuffered makes OBS show the newest frame at once instead of queueing frames by their
        // timestamps, so a changed setting is seen as soon as it is rendered.
        obs_source_set_async_unbuffered(source, true);
        auto s = std::make_unique<Source>(source);
        // The job is set here, but no thread runs until Show. The unique_ptr frees the source if
        // Update throws; ownership passes to OBS only at the release.
        s->Update(settings);
        made = s.release();
    });
    return made;
}

void Destroy(void* data) {
    // Joins the render thread, so unlike Hide this can wait for a frame in progress.
    Guarded("destroy", [&] { delete static_cast<Source*>(data); });
}

void Update(void* data, obs_data_t* settings) {
    Guarded("update", [&] { static_cast<Source*>(data)->Update(settings); });
}

void Show(void* data) {
    // A source shown again soon after hiding may find its thread still in the loop and then keeps
    // its open session. Hiding does not pause a zoom, as only a new job restarts its clock: at
    // speed 0.5, ten seconds hidden put it 5 units further on.
    Guarded("show", [&] { static_cast<Source*>(data)->thread.Start(); });
}

void Hide(void* data) {
    // Never waits for a render: OBS may call this on its graphics thread.
    Guarded("hide", [&] { static_cast<Source*>(data)->thread.RequestStop(); });
}

// Choosing a preset fills the controls with its values; true asks OBS to show them.
bool PresetModified(obs_properties_t*, obs_property_t*, obs_data_t* settings) {
    bool changed = false;
    Guarded("preset", [&] {
        ObsSettings edit(settings);
        changed = PutPresetIntoControls(TheCatalogue().params, TheCatalogue().presets, edit);
    });
    return changed;
}

void GetDefaults(obs_data_t* settings) {
    Guarded("defaults", [&] {
        obs_video_info video{};
        // Fails while OBS has no video set up; 1920x1080 then stands in for the canvas.
        const bool have_video = obs_get_video_info(&video);
        obs_data_set_default_int(settings, kWidth, have_video ? video.base_width : 1920);
        obs_data_set_default_int(settings, kHeight, have_video ? video.base_height : 1080);
        obs_data_set_default_string(settings, kPreset, "");
        obs_data_set_default_string(settings, kAppliedPreset, "");
        obs_data_set_default_string(settings, kQuality, "low");
        obs_data_set_default_double(settings, kZoomSpeed, 0);
        // Each default is stored with the type its getter reads, so a parameter the user never set
        // reads back as the module's own default.
        for (const SourceParam& p : TheCatalogue().params) {
            const char* name = p.name.c_str();
            switch (p.kind) {
                case ParamKind::Popup:
                    obs_data_set_default_int(settings, name, static_cast<long long>(p.dflt));
                    break;
                case ParamKind::Checkbox:
                    obs_data_set_default_bool(settings, name, p.dflt != 0);
                    break;
                case ParamKind::FloatSlider:
                case ParamKind::Angle:
                    obs_data_set_default_double(settings, name, p.dflt);
                    break;
                default:
                    break;
            }
        }
    });
}

void AddParam(obs_properties_t* props, const SourceParam& p) {
    const char* name = p.name.c_str();
    const char* label = p.label.c_str();
    switch (p.kind) {
        case ParamKind::Popup: {
            obs_property_t* list = obs_properties_add_list(props, name, label, OBS_COMBO_TYPE_LIST,
                                                           OBS_COMBO_FORMAT_INT);
            for (std::size_t i = 0; i < p.items.size(); ++i) {
                // Popup items count from 1, so the first label stores 1, the number the effect
                // uses and ReadJob passes on.
                obs_property_list_add_int(list, p.items[i].c_str(), static_cast<long long>(i + 1));
            }
            break;
        }
        case ParamKind::Checkbox:
            obs_properties_add_bool(props, name, label);
            break;
        case ParamKind::FloatSlider:
        case ParamKind::Angle:
            obs_properties_add_float_slider(props, name, label, p.min, p.max, p.step);
            break;
        default:
            break;
    }
}

obs_properties_t* GetProperties(void*) {
    // Made outside the guarded work, so that a failure partway still returns the properties added
    // so far.
    obs_properties_t* props = obs_properties_create();
    Guarded("properties", [&] {
        obs_properties_add_int(props, kWidth, "Width", 1, kMaxSide, 1);
        obs_properties_add_int(props, kHeight, "Height", 1, kMaxSide, 1);
        obs_property_t* preset = obs_properties_add_list(
            props, kPreset, "Preset", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
        obs_property_list_add_string(preset, "(none)", "");
        for (int i = 0; i < tools::kPresetCount; ++i) {
            // The name serves as label and as stored value, since ReadJob looks the preset up by
            // that text.
            obs_property_list_add_string(preset, tools::kPresets[i].name, tools::kPresets[i].name);
        }
        obs_property_set_modified_callback(preset, PresetModified);
        obs_property_t* quality = obs_properties_add_list(
            props, kQuality, "Render quality", OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
        obs_property_list_add_string(quality, "Low", "low");
        // ReadJob compares with exactly this value; any other text renders at low quality.
        obs_property_list_add_string(quality, "High (oversampling)", "high");
        obs_properties_add_float_slider(props, kZoomSpeed, "Zoom (magnification per second)", -10,
                                        10, 0.01);
        // Where the next parameter goes. For a group start, A, a group end and B, A lands in the
        // group and B at the top level. Groups are always added at the top level, so they do not
        // nest.
        obs_properties_t* into = props;
        for (const SourceParam& p : TheCatalogue().params) {
            if (p.kind == ParamKind::GroupStart) {
                obs_properties_t* group = obs_properties_create();
                // The parent list takes ownership of the group, which can still be filled through
                // `into` afterwards.
                obs_properties_add_group(props, p.name.c_str(), p.label.c_str(), OBS_GROUP_NORMAL,
                                         group);
                into = group;
            } else if (p.kind == ParamKind::GroupEnd) {
                into = props;
            } else {
                AddParam(into, p);
            }
        }
    });
    return props;
}

}  // namespace
}  // namespace zv::obs

// Returning false tells OBS that the module did not load. `ok` is set last, so a failed catalogue
// or an exception before the registration is done counts as a failure.
bool obs_module_load(void) {
    bool ok = false;
    zv::obs::Guarded("load", [&] {
        auto& catalogue = zv::obs::TheCatalogue();
        if (!zv::obs::ReadSourceCatalogue(zv::obs::ModulePath(), &catalogue, &catalogue.error)) {
            zv::obs::Report(LOG_ERROR, zv::obs::TheCatalogue().error);
            return;
        }
        // Static storage starts zeroed, so callbacks not assigned below are null, which OBS takes
        // as not provided.
        static obs_source_info info{};
        info.id = zv::obs::kSourceId;
        info.type = OBS_SOURCE_TYPE_INPUT;
        // With asynchronous video OBS draws the frames handed to it by itself, so the source needs
        // no render or size callbacks.
        info.output_flags = OBS_SOURCE_ASYNC_VIDEO;
        info.get_name = zv::obs::GetName;
        info.create = zv::obs::Create;
        info.destroy = zv::obs::Destroy;
        info.update = zv::obs::Update;
        info.show = zv::obs::Show;
        info.hide = zv::obs::Hide;
        info.get_defaults = zv::obs::GetDefaults;
        info.get_properties = zv::obs::GetProperties;
        obs_register_source(&info);
        ok = true;
    });
    return ok;
}

const char* obs_module_name(void) { return "Zelvane"; }
const char* obs_module_description(void) {
    return "Mandelbrot and Julia sets, rendered by the Zelvane effect module";
}
