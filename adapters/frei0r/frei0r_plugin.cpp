// The frei0r entry points: a source plug-in that hosts the unchanged effect module in the
// simulated host. Each plug-in instance is one host with its own module, parameter and instance
// setup; each update renders one frame through the module's render command.

// The header declares the entry points without C linkage; hosts look them up by their C names.
extern "C" {
#include <frei0r.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "frei0r_params.h"
#include "imageio/rgba_samples.h"
#include "session/module_beside.h"
#include "session/render_session.h"
#include "sim/sim_host.h"
#include "sim/worlds.h"

namespace zv::frei0r {
namespace {

using tools::RenderSession;

// The module file, when not next to the plug-in.
// The largest side the host makes an image of.
constexpr unsigned kMaxSide = 32767;

// Every entry point takes this lock: the module's render state is shared by all its instances,
// and the simulated host's callbacks find their host through one current pointer.
std::mutex& EntryLock() {
    static std::mutex lock;
    return lock;
}

void Report(const std::string& text) { std::fprintf(stderr, "zelvane frei0r: %s\n", text.c_str()); }

std::string ModulePath() { return tools::ModuleBeside(reinterpret_cast<const void*>(&ModulePath)); }

// What every instance shares: the parameters as the module registers them.
struct Catalogue {
    std::string error;  // why the module could not be set up; then there are no parameters
    std::vector<PluginParam> params;
};

Catalogue BuildCatalogue() {
    Catalogue c;
    auto session = tools::NewDetachedSession();
    {
        const sim::SimHost::CurrentScope scope(&session->Host());
        tools::RenderOptions o;
        o.width = 8;
        o.height = 8;
        if (session->Open(ModulePath(), o, nullptr, &c.error)) {
            std::vector<ParamDef> defs;
            for (std::size_t i = 1; i < session->Host().Registry().ListSize(); ++i) {
                defs.push_back(session->Param(static_cast<std::uint16_t>(i)));
            }
            c.params = PluginParams(defs);
        } else {
            Report(c.error);
        }
    }
    tools::EndDetachedSession(session);
    return c;
}

// Built on first use, under the entry lock, and kept for the life of the process: a module that
// cannot be set up then leaves the plug-in without parameters and every construct fails.
const Catalogue& TheCatalogue() {
    static const Catalogue catalogue = BuildCatalogue();
    return catalogue;
}

struct Instance {
    std::unique_ptr<RenderSession> session;
    std::vector<std::optional<double>> values;  // what the host set; none: the registered default
    std::string settings_text;
    Settings settings;
    std::string last_error;  // told once until another is told: hosts set values every frame

    void Tell(const std::string& error) {
        if (error != last_error) Report(error);
        last_error = error;
    }
};

// Parses the settings string and tries every value on a copy of its parameter, so that a bad
// string is refused whole when it is set and never fails a render.
void SetSettings(Instance& inst, const char* text) {
    inst.settings_text = text != nullptr ? text : "";
    Settings parsed;
    std::string error;
    bool ok = ParseSettings(inst.settings_text, &parsed, &error);
    for (std::size_t i = 0; ok && i < parsed.params.size(); ++i) {
        const tools::ParamSetting& s = parsed.params[i];
        ParamDef copy = inst.session->Param(tools::ParamIndexOf(s.name));
        std::string why;
        ok = tools::ApplyParamValue(s.value, &copy, &why);
        if (!ok) error = s.name + ": " + why;
    }
    if (!ok) {
        inst.Tell("Settings " + tools::Quoted(inst.settings_text) + " ignored: " + error);
        parsed = Settings{};
    }
    inst.settings = parsed;
}

// The module's alpha, red, green, blue bytes as the frame's red, green, blue, alpha.
void CopyFrame(const World& output, std::uint32_t* frame) {
    auto* out = reinterpret_cast<unsigned char*>(frame);
    const auto width = static_cast<std::size_t>(output.width);
    for (std::int32_t y = 0; y < output.height; ++y, out += 4 * width) {
        tools::RgbaRow8(reinterpret_cast<const unsigned char*>(sim::PixelOf<Pixel8>(output, 0, y)),
                        width, out);
    }
}

void Update(Instance& inst, std::uint32_t* frame) {
    const Catalogue& c = TheCatalogue();
    RenderSession& session = *inst.session;
    const sim::SimHost::CurrentScope scope(&session.Host());
    std::vector<tools::ParamSetting> settings;
    for (std::size_t i = 0; i < inst.values.size(); ++i) {
        if (!inst.values[i]) continue;
        if (auto value = SettingValue(c.params[i], *inst.values[i])) {
            settings.push_back({tools::ParamNameOf(c.params[i].index), *value});
        }
    }
    settings.insert(settings.end(), inst.settings.params.begin(), inst.settings.params.end());
    session.ResetParams();
    session.SetHighQuality(inst.settings.high_quality.value_or(false));
    std::string error;
    if (session.SetParams(settings, &error) && session.Render(&error)) {
        CopyFrame(session.Output(), frame);
        return;
    }
    inst.Tell(error);
    const World& output = session.Output();
    std::fill_n(frame, static_cast<std::size_t>(output.width) * output.height, 0u);
}

// Runs the work of an entry point under the entry lock. Nothing may unwind into the host, a C
// program, so a failure of the work itself (no memory) is told on stderr and the entry point
// returns what it had set up before, or nothing.
template <typename Work>
void Entry(const char* name, Work&& work) noexcept {
    try {
        const std::lock_guard lock(EntryLock());
        work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelvane frei0r: %s: %s\n", name, e.what());
    } catch (...) {
        std::fprintf(stderr, "zelvane frei0r: %s failed\n", name);
    }
}

}  // namespace
}  // namespace zv::frei0r

// The entry points keep the header's declarations (no noexcept); everything in them that can
// throw runs inside Entry, which lets nothing through.
using zv::frei0r::Entry;
using zv::frei0r::Instance;
using zv::frei0r::TheCatalogue;

int f0r_init() {
    int ok = 0;
    Entry("f0r_init", [&] { ok = TheCatalogue().error.empty() ? 1 : 0; });
    return ok;
}

void f0r_deinit() {}

void f0r_get_plugin_info(f0r_plugin_info_t* info) {
    if (info == nullptr) return;
    info->name = "Zelvane";
    info->author = "The Zelvane developers";
    info->plugin_type = F0R_PLUGIN_TYPE_SOURCE;
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = ZELVANE_VERSION_MAJOR;
    info->minor_version = ZELVANE_VERSION_MINOR;
    info->num_params = 0;
    info->explanation = "Mandelbrot and Julia sets, rendered by the Zelvane effect module";
    Entry("f0r_get_plugin_info",
          [&] { info->num_params = static_cast<int>(TheCatalogue().params.size()); });
}

void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
    if (info == nullptr) return;
    Entry("f0r_get_param_info", [&] {
        const auto& params = TheCatalogue().params;
        if (param_index < 0 || static_cast<std::size_t>(param_index) >= params.size()) return;
        const zv::frei0r::PluginParam& p = params[static_cast<std::size_t>(param_index)];
        info->name = p.name.c_str();
        info->explanation = p.explanation.c_str();
        info->type = p.index == 0                    ? F0R_PARAM_STRING
                     : p.kind == ParamKind::Checkbox ? F0R_PARAM_BOOL
                                                     : F0R_PARAM_DOUBLE;
    });
}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    Instance* made = nullptr;
    Entry("f0r_construct", [&] {
        const auto& catalogue = TheCatalogue();
        if (!catalogue.error.empty()) return;
        if (width == 0 || height == 0 || width > zv::frei0r::kMaxSide ||
            height > zv::frei0r::kMaxSide) {
            zv::frei0r::Report("cannot render a " + std::to_string(width) + "x" +
                               std::to_string(height) + " frame; each side must be 1 to 32767");
            return;
        }
        auto inst = std::make_unique<Instance>();
        inst->values.assign(catalogue.params.size(), std::nullopt);
        inst->session = zv::tools::NewDetachedSession();
        std::string error;
        bool opened = false;
        {
            const zv::sim::SimHost::CurrentScope scope(&inst->session->Host());
            zv::tools::RenderOptions o;
            o.width = static_cast<std::int32_t>(width);
            o.height = static_cast<std::int32_t>(height);
            opened = inst->session->Open(zv::frei0r::ModulePath(), o, nullptr, &error);
        }
        if (!opened) {
            zv::frei0r::Report(error);
            zv::tools::EndDetachedSession(inst->session);
            return;
        }
        made = inst.release();
    });
    return made;
}

void f0r_destruct(f0r_instance_t instance) {
    if (instance == nullptr) return;
    Entry("f0r_destruct", [&] {
        std::unique_ptr<Instance> inst(static_cast<Instance*>(instance));
        zv::tools::EndDetachedSession(inst->session);
    });
}

void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
    if (instance == nullptr || param == nullptr) return;
    Entry("f0r_set_param_value", [&] {
        auto& inst = *static_cast<Instance*>(instance);
        const auto& params = TheCatalogue().params;
        if (param_index < 0 || static_cast<std::size_t>(param_index) >= params.size()) return;
        const auto i = static_cast<std::size_t>(param_index);
        if (params[i].index == 0) {
            const zv::sim::SimHost::CurrentScope scope(&inst.session->Host());
            zv::frei0r::SetSettings(inst, *static_cast<const f0r_param_string*>(param));
            return;
        }
        // The default handed out by get means the registered default exactly, whatever -2 + v * 4
        // and the like would make of it.
        const double v = *static_cast<const double*>(param);
        inst.values[i] = v == params[i].dflt ? std::nullopt : std::optional<double>(v);
    });
}

void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int param_index) {
    if (instance == nullptr || param == nullptr) return;
    Entry("f0r_get_param_value", [&] {
        auto& inst = *static_cast<Instance*>(instance);
        const auto& params = TheCatalogue().params;
        if (param_index < 0 || static_cast<std::size_t>(param_index) >= params.size()) return;
        const auto i = static_cast<std::size_t>(param_index);
        if (params[i].index == 0) {
            *static_cast<f0r_param_string*>(param) = inst.settings_text.data();
            return;
        }
        *static_cast<double*>(param) = inst.values[i].value_or(params[i].dflt);
    });
}

void f0r_update(f0r_instance_t instance, double, const std::uint32_t*, std::uint32_t* outframe) {
    if (instance == nullptr || outframe == nullptr) return;
    Entry("f0r_update", [&] { zv::frei0r::Update(*static_cast<Instance*>(instance), outframe); });
}

void f0r_update2(f0r_instance_t instance, double time, const std::uint32_t* inframe1,
                 const std::uint32_t*, const std::uint32_t*, std::uint32_t* outframe) {
    f0r_update(instance, time, inframe1, outframe);
}
