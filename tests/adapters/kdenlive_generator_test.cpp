// The Kdenlive generator description made at build time: read by a real XML parser, held
// against the plug-in's own parameters (names, defaults, ranges, what each list entry becomes),
// and a clip as Kdenlive writes it from the description rendered by melt and compared with
// `zelvane render` of the same values.
extern "C" {
#include <frei0r.h>
}
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frei0r_params.h"
#include "host_tools.h"
#include "kdenlive_generator.h"
#include "session/presets.h"
#include "session/render_session.h"
#include "sim/sim_host.h"
#include "support/fresh_dir.h"

namespace {

namespace fs = std::filesystem;
using zv::frei0r::PluginParam;

// One <parameter> as the reader script prints it.
struct Described {
    std::string type, name, label, dflt, min, max, factor;
    std::vector<std::string> values, texts;
};

std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    if (!s.empty() && s.back() == separator) parts.push_back("");
    return parts;
}

double Number(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    EXPECT_TRUE(!text.empty() && *end == '\0') << '"' << text << "\" is not a number";
    return v;
}

// The plug-in's parameters as its mapping makes them, each with its registered definition and,
// for popups, its items.
struct PluginView {
    struct Param {
        PluginParam p;
        ParamDef def{};
        std::vector<std::string> items;
    };
    std::vector<Param> params;

    const Param* Find(const std::string& name) const {
        for (const Param& q : params) {
            if (q.p.name == name) return &q;
        }
        return nullptr;
    }
};

PluginView ThePluginView() {
    PluginView view;
    zv::tools::RenderSession session;
    zv::tools::RenderOptions o;
    o.width = 8;
    o.height = 8;
    std::string error;
    EXPECT_TRUE(session.Open(ZELVANE_MODULE_PATH, o, nullptr, &error)) << error;
    std::vector<ParamDef> defs;
    for (std::uint16_t i = 1; i <= session.ParamCount(); ++i) defs.push_back(session.Registered(i));
    for (const PluginParam& p : zv::frei0r::PluginParams(defs)) {
        PluginView::Param q;
        q.p = p;
        if (p.index != 0) q.def = defs.at(p.index - 1u);
        if (p.kind == ParamKind::Popup) {
            q.items = Split(q.def.u.popup.items, '|');
            q.def.u.popup.items = nullptr;  // points into the module's strings, gone at teardown
        }
        view.params.push_back(q);
    }
    return view;
}

// Name and default of each parameter of the built plug-in, as a frei0r host reads them.
std::map<std::string, std::pair<int, std::string>> PluginDefaults() {
    std::map<std::string, std::pair<int, std::string>> defaults;
    void* lib = dlopen(ZELVANE_FREI0R_DIR "/zelvane.so", RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(lib, nullptr) << dlerror();
    if (lib == nullptr) return defaults;
    const auto init = reinterpret_cast<int (*)()>(dlsym(lib, "f0r_init"));
    const auto info =
        reinterpret_cast<void (*)(f0r_plugin_info_t*)>(dlsym(lib, "f0r_get_plugin_info"));
    const auto param_info =
        reinterpret_cast<void (*)(f0r_param_info_t*, int)>(dlsym(lib, "f0r_get_param_info"));
    const auto construct =
        reinterpret_cast<f0r_instance_t (*)(unsigned, unsigned)>(dlsym(lib, "f0r_construct"));
    const auto destruct = reinterpret_cast<void (*)(f0r_instance_t)>(dlsym(lib, "f0r_destruct"));
    const auto get = reinterpret_cast<void (*)(f0r_instance_t, f0r_param_t, int)>(
        dlsym(lib, "f0r_get_param_value"));
    EXPECT_EQ(init(), 1);
    f0r_plugin_info_t plugin{};
    info(&plugin);
    f0r_instance_t inst = construct(8, 8);
    EXPECT_NE(inst, nullptr);
    for (int i = 0; inst != nullptr && i < plugin.num_params; ++i) {
        f0r_param_info_t p{};
        param_info(&p, i);
        std::string value;
        if (p.type == F0R_PARAM_STRING) {
            f0r_param_string s = nullptr;
            get(inst, &s, i);
            value = s != nullptr ? s : "";
        } else {
            double v = -1;
            get(inst, &v, i);
            value = std::to_string(v);
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", v);
            value = text;
        }
        defaults[p.name] = {p.type, value};
    }
    if (inst != nullptr) destruct(inst);
    // The plug-in stays loaded: its parameter catalogue lives as long as the process.
    return defaults;
}

class KdenliveGenerator : public zv::test::FreshDirTest {
protected:
    // The description's generator line and parameters, through the reader script.
    bool Read(std::vector<std::string>* generator, std::vector<Described>* params) {
        const fs::path listing = dir_ / "listing.tsv";
        const std::string command = "python3 '" ZELVANE_KDENLIVE_READER
                                    "' '" ZELVANE_KDENLIVE_GENERATOR "' >'" +
                                    listing.string() + "'";
        if (zv::test::Shell(command) != 0) {
            ADD_FAILURE() << command;
            return false;
        }
        std::ifstream in(listing);
        std::string line;
        std::getline(in, line);
        *generator = Split(line, '\t');
        while (std::getline(in, line)) {
            const auto f = Split(line, '\t');
            EXPECT_EQ(f.size(), 9u) << line;
            if (f.size() != 9) return false;
            Described d{f[0], f[1], f[2], f[3], f[4], f[5], f[6], {}, {}};
            if (!f[7].empty()) d.values = Split(f[7], '|');
            if (!f[8].empty()) d.texts = Split(f[8], '|');
            params->push_back(d);
        }
        return true;
    }

    void SetUp() override {
        FreshDirTest::SetUp();
        if (!zv::test::Installed("python3")) {
            GTEST_SKIP() << "python3 is not installed (Debian package python3): the Kdenlive "
                            "description is not read";
        }
        ASSERT_TRUE(Read(&generator_, &params_));
    }

    std::vector<std::string> generator_;
    std::vector<Described> params_;
};

// A number as Kdenlive 22.12 writes it into a clip (seen in one it saved): 6 significant digits.
std::string AsKdenliveWrites(const std::string& text) {
    if (text.empty()) return text;
    char out[40];
    std::snprintf(out, sizeof out, "%.6g", std::strtod(text.c_str(), nullptr));
    return out;
}

// The text a value of p stands for: the registered default for the plug-in's own default value,
// else the --param value of the plug-in's mapping; popups as their item text.
std::string Meaning(const PluginView::Param& q, double v) {
    if (v == q.p.dflt) {
        if (q.p.kind == ParamKind::Popup) return q.items.at(q.def.u.popup.dflt - 1u);
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", q.def.u.slider.value);
        return text;
    }
    const std::string value = zv::frei0r::SettingValue(q.p, v).value_or("none");
    if (q.p.kind == ParamKind::Popup) return q.items.at(std::stoul(value) - 1);
    return value;
}

TEST_F(KdenliveGenerator, DescriptionMatchesThePlugin) {
    ASSERT_EQ(generator_.size(), 3u);
    EXPECT_EQ(generator_[1], "frei0r.zelvane");
    EXPECT_EQ(generator_[2], "Zelvane Fractal");
    const PluginView view = ThePluginView();
    const auto defaults = PluginDefaults();
    std::map<std::string, int> described;
    for (const Described& d : params_) {
        SCOPED_TRACE(d.name);
        ++described[d.name];
        const PluginView::Param* q = view.Find(d.name);
        ASSERT_NE(q, nullptr) << "the plug-in has no parameter of this name";
        ASSERT_EQ(defaults.count(d.name), 1u);
        const auto& [type, plugin_default] = defaults.at(d.name);
        EXPECT_EQ(d.label, d.name);
        if (d.type == "keywords") {
            EXPECT_EQ(type, F0R_PARAM_STRING);
            EXPECT_EQ(d.dflt, plugin_default);
            ASSERT_EQ(d.values.size(), std::size_t(zv::tools::kPresetCount));
            for (std::size_t i = 0; i < d.values.size(); ++i) {
                std::string error;
                const zv::tools::Preset* preset = zv::tools::FindPreset(d.texts[i], &error);
                ASSERT_NE(preset, nullptr) << error;
                EXPECT_EQ(preset->name, d.texts[i]);
                EXPECT_EQ(d.values[i], "preset:" + d.texts[i]);
            }
            continue;
        }
        // Every number as Kdenlive writes it back into the clip.
        EXPECT_EQ(AsKdenliveWrites(d.dflt), d.dflt);
        for (const std::string& v : d.values) EXPECT_EQ(AsKdenliveWrites(v), v);
        EXPECT_EQ(Meaning(*q, Number(d.dflt)), Meaning(*q, Number(plugin_default))) << "default";
        if (d.type == "bool") {
            EXPECT_EQ(type, F0R_PARAM_BOOL);
            EXPECT_EQ(q->p.kind, ParamKind::Checkbox);
        } else if (d.type == "constant") {
            // The shown range is the frei0r range 0 to 1 times the factor, and that is the
            // slider's range or the angle's 0 to 360 degrees.
            EXPECT_EQ(type, F0R_PARAM_DOUBLE);
            EXPECT_EQ(Number(d.min), 0);
            EXPECT_EQ(Number(d.max), Number(d.factor));
            const bool angle = q->p.kind == ParamKind::Angle;
            ASSERT_TRUE(angle || (q->p.kind == ParamKind::FloatSlider && q->p.slider_min == 0));
            EXPECT_EQ(Number(d.max), angle ? 360.0 : q->p.slider_max);
            EXPECT_EQ(Number(Meaning(*q, 1)), Number(d.max));
        } else if (d.type == "list") {
            EXPECT_EQ(type, F0R_PARAM_DOUBLE);
            ASSERT_EQ(d.values.size(), d.texts.size());
            EXPECT_NE(std::find(d.values.begin(), d.values.end(), d.dflt), d.values.end())
                << "the default is not among the list's values";
            ASSERT_EQ(q->p.kind, ParamKind::Popup);
            EXPECT_EQ(d.texts, q->items) << "every item, in order";
            for (std::size_t i = 0; i < d.values.size(); ++i) {
                EXPECT_EQ(Meaning(*q, Number(d.values[i])), d.texts[i]);
            }
        } else {
            ADD_FAILURE() << "type " << d.type;
        }
    }
    // Every parameter once; left out only the sliders that do not start at 0 (the centres,
    // the escape limits), which Settings sets and its explanation names.
    const Described& settings = params_.back();
    ASSERT_EQ(settings.name, "Settings");
    for (const PluginView::Param& q : view.params) {
        SCOPED_TRACE(q.p.name);
        const bool offset = q.p.kind == ParamKind::FloatSlider && q.p.slider_min != 0;
        EXPECT_EQ(described[q.p.name], offset ? 0 : 1);
    }
    EXPECT_EQ(described["Settings"], 1);
}

// A generator clip as Kdenlive 22.12 saves it (an .mlt file of its own, made when the
// generator's dialog is confirmed): the service and every parameter of the description, its
// numbers with 6 significant digits.
std::string KdenliveClip(const std::vector<Described>& params,
                         const std::map<std::string, std::string>& changed) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<mlt LC_NUMERIC=\"C\" version=\"7.12.0\" root=\"/tmp\">\n"
        "  <profile description=\"160x120\" width=\"160\" height=\"120\" progressive=\"1\" "
        "sample_aspect_num=\"1\" sample_aspect_den=\"1\" display_aspect_num=\"4\" "
        "display_aspect_den=\"3\" frame_rate_num=\"25\" frame_rate_den=\"1\" "
        "colorspace=\"709\"/>\n"
        "  <producer id=\"producer0\" in=\"0\" out=\"124\">\n"
        "    <property name=\"length\">125</property>\n"
        "    <property name=\"eof\">pause</property>\n"
        "    <property name=\"resource\">&lt;producer&gt;</property>\n"
        "    <property name=\"aspect_ratio\">1</property>\n"
        "    <property name=\"version\">2</property>\n"
        "    <property name=\"mlt_service\">frei0r.zelvane</property>\n";
    for (const Described& d : params) {
        const auto c = changed.find(d.name);
        const std::string value = c != changed.end() ? c->second : d.dflt;
        xml += "    <property name=\"" + d.name + "\">" +
               (d.type == "keywords" ? value : AsKdenliveWrites(value)) + "</property>\n";
    }
    return xml +
           "  </producer>\n"
           "  <tractor id=\"tractor0\" in=\"0\" out=\"124\">\n"
           "    <track producer=\"producer0\"/>\n"
           "  </tractor>\n"
           "</mlt>\n";
}

std::string ListValue(const std::vector<Described>& params, const std::string& name,
                      const std::string& text) {
    for (const Described& d : params) {
        for (std::size_t i = 0; d.name == name && i < d.texts.size(); ++i) {
            if (d.texts[i] == text) return d.values[i];
        }
    }
    ADD_FAILURE() << name << " has no list entry " << text;
    return "";
}

TEST_F(KdenliveGenerator, ClipRenderedByMeltEqualsZelvaneRender) {
    if (!zv::test::Installed("melt")) {
        GTEST_SKIP() << "melt is not installed (Debian package melt): Kdenlive clip test skipped";
    }
    struct Row {
        const char* what;
        std::map<std::string, std::string> changed;
        const char* render_args;
    } rows[] = {
        {"the description's defaults", {}, ""},
        {"list entries, a scaled value and a preset in Settings",
         {{"Palette", ListValue(params_, "Palette", "Hue Wheel")},
          {"Set Choice", ListValue(params_, "Set Choice", "Mandelbrot over Julia")},
          {"Hue", "0.25"},
          {"Settings",
           "preset:julia-rabbit;set_choice:3;julia_magnification:1.5;cycle_steps:10;"
           "mandel_escape_limit:100"}},
         "--preset julia-rabbit --param set_choice=3 --param julia_magnification=1.5 "
         "--param palette=2 --param cycle_steps=10 --param mandel_escape_limit=100 "
         "--param hue=90"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const fs::path clip = dir_ / "clip.kdenlive", frame = dir_ / "melt.rgba";
        std::ofstream(clip) << KdenliveClip(params_, r.changed);
        // melt sizes the producers by its own profile, not the project's, unless told (as
        // Kdenlive's render job tells it).
        const fs::path profile = dir_ / "profile";
        // Without a description melt 7.12 crashes.
        std::ofstream(profile)
            << "description=160x120\nwidth=160\nheight=120\nprogressive=1\nsample_aspect_num=1\n"
               "sample_aspect_den=1\ndisplay_aspect_num=4\n"
               "display_aspect_den=3\nframe_rate_num=25\nframe_rate_den=1\n";
        const std::string melt = "-silent -profile '" + profile.string() + "' '" + clip.string() +
                                 "' out=0 -consumer 'avformat:" + frame.string() +
                                 "' f=rawvideo pix_fmt=rgba an=1 real_time=0 width=160 "
                                 "height=120 >/dev/null 2>&1";
        ASSERT_EQ(zv::test::Melt(melt, frame), 0) << melt;
        const std::vector<unsigned char> rgba = zv::test::ReadFile(frame);
        const std::vector<unsigned char> expected =
            zv::test::ZelvaneRgba(dir_, 160, 120, r.render_args);
        ASSERT_EQ(rgba.size(), std::size_t{160} * 120 * 4);
        ASSERT_EQ(expected.size(), rgba.size());
        EXPECT_EQ(zv::test::DifferingPixels(rgba, expected), 0) << "of " << 160 * 120 << " pixels";
    }
}

// Kdenlive splits list values at ';' and their texts at ','; an item that holds one cannot be
// listed, and the description is refused rather than shown with the items shifted.
TEST(KdenliveGeneratorDescription, RefusesItemsKdenliveWouldSplit) {
    ParamDef popup{};
    popup.kind = ParamKind::Popup;
    std::snprintf(popup.name, sizeof popup.name, "Choice");
    popup.u.popup = {1, 2, 1, "One, two|Three"};
    std::string error;
    EXPECT_EQ(zv::kdenlive::GeneratorDescription({popup}, &error), "");
    EXPECT_NE(error.find("One, two"), std::string::npos) << error;
    popup.u.popup.items = "One two|Three";
    const std::string xml = zv::kdenlive::GeneratorDescription({popup}, &error);
    EXPECT_NE(xml.find("<paramlistdisplay>One two,Three</paramlistdisplay>"), std::string::npos)
        << xml;
}

}  // namespace
