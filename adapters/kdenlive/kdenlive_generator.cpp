// The Kdenlive generator description of the frei0r plug-in, from the registered parameters.
#include "kdenlive_generator.h"

#include <charconv>
#include <cmath>

#include "frei0r_params.h"
#include "session/presets.h"

namespace zv::kdenlive {
namespace {

using frei0r::PluginParam;

// A number as Kdenlive 22.12 writes it into a clip: 6 significant digits, the same in every
// locale.
std::string Number(double v) {
    // Six significant digits with sign, point and exponent fit easily, so the error code is not
    // looked at. to_chars writes no terminating zero, hence the string is built from the range.
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6).ptr;
    return std::string(text, end);
}

// Together with Number this replays a trip through a clip: Read(Number(v)) is the value that comes
// back. Text that is not a number gives 0.
double Read(const std::string& text) {
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// Goes through the source once, so the ampersands it puts in are not escaped again. Double quotes
// are covered because the results also stand inside attributes.
std::string Escaped(const std::string& s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Keeps empty parts, so positions still match item numbers: "a||b" gives three parts, and an empty
// string gives one empty part.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = s.find(separator, start)) != std::string::npos; start = end + 1) {
        parts.push_back(s.substr(start, end - start));
    }
    parts.push_back(s.substr(start));
    return parts;
}

// A list entry: the value Kdenlive stores and the text it shows.
struct Entry {
    std::string value;
    std::string display;
};

// Kdenlive splits values at ';' and display texts at ','.
bool Sayable(const std::vector<Entry>& entries, std::string* error) {
    // ListParameter joins the entries without looking for separators, so callers run this check
    // first. One stray separator would shift every later value against its text.
    for (const Entry& e : entries) {
        if (e.value.find(';') != std::string::npos || e.display.find(',') != std::string::npos) {
            *error = "\"" + e.display + "\" cannot be a Kdenlive list entry";
            return false;
        }
    }
    return true;
}

// Values and display texts are joined in the same order, since only the position ties a text to
// its value. The name is written as the frei0r parameter name and again as the visible one.
std::string ListParameter(const std::string& type, const PluginParam& p, const std::string& dflt,
                          const std::vector<Entry>& entries, const std::string& comment) {
    std::string values, displays;
    for (const Entry& e : entries) {
        values += (values.empty() ? "" : ";") + e.value;
        displays += (displays.empty() ? "" : ",") + e.display;
    }
    // Escaping comes after joining. The entities contain ';' themselves, but an XML reader turns
    // them back into characters before the list is split.
    std::string xml = "    <parameter type=\"" + type + "\" name=\"" + Escaped(p.name) +
                      "\" default=\"" + Escaped(dflt) + "\" paramlist=\"" + Escaped(values) +
                      "\">\n        <paramlistdisplay>" + Escaped(displays) +
                      "</paramlistdisplay>\n        <name>" + Escaped(p.name) + "</name>\n";
    if (!comment.empty()) xml += "        <comment>" + Escaped(comment) + "</comment>\n";
    return xml + "    </parameter>\n";
}

// The default must be what Kdenlive writes back, or the clip would hold another value.
bool Scaled(const PluginParam& p, double max, int decimals, std::string* xml, std::string* error) {
    // The comparison is meant to be exact: 0.125 survives the trip, while a third is written as
    // 0.333333 and is refused. The default stays a frei0r value from 0 to 1, whereas min and max
    // are in displayed units, so 45 degrees is default 0.125 with factor 360.
    if (Read(Number(p.dflt)) != p.dflt) {
        *error = p.name + ": the default " + std::to_string(p.dflt) + " has more than 6 digits";
        return false;
    }
    *xml += "    <parameter type=\"constant\" name=\"" + Escaped(p.name) + "\" default=\"" +
            Number(p.dflt) + "\" min=\"0\" max=\"" + Number(max) + "\" factor=\"" + Number(max) +
            "\" decimals=\"" + std::to_string(decimals) + "\">\n        <name>" + Escaped(p.name) +
            "</name>\n    </parameter>\n";
    return true;
}

// For each item, the middle of its band as Kdenlive writes it, which must still fall in it.
bool PopupEntries(const PluginParam& p, const ParamDef& def, std::vector<Entry>* entries,
                  std::string* error) {
    const auto items = Split(def.u.popup.items != nullptr ? def.u.popup.items : "", '|');
    // Bounded by the registered count and by the texts really present, so the lookup of an item's
    // text stays inside the vector.
    for (int k = 1; k <= p.items && k <= static_cast<int>(items.size()); ++k) {
        // With 3 items the values are 0.166667, 0.5 and 0.833333.
        const std::string value = Number((k - 0.5) / p.items);
        // Asks the plug-in's own mapping, so the list cannot drift from what a render uses:
        // 0.833333 * 3 is 2.499999, which floors to 2 and gives item 3. With very many items the
        // bands get narrower than 6 digits can tell apart, and this reports it.
        if (frei0r::SettingValue(p, Read(value)) != std::to_string(k)) {
            *error = p.name + ": no value of 6 digits falls in item " + std::to_string(k);
            return false;
        }
        entries->push_back({value, items[static_cast<std::size_t>(k - 1)]});
    }
    return Sayable(*entries, error);
}

// The parameters only Settings sets, for its explanation.
std::string SettingsOnly(const std::vector<PluginParam>& params) {
    std::string names;
    for (const PluginParam& p : params) {
        // The same test by which Parameter leaves a slider out; change both together, or the
        // explanation lists the wrong parameters. It gives the names the settings string accepts,
        // not the labels.
        if (p.kind == ParamKind::FloatSlider && p.slider_min != 0) {
            names += (names.empty() ? "" : ", ") + std::string(tools::ParamNameOf(p.index));
        }
    }
    return names;
}

// Returns an empty string only on failure, as ListParameter always writes at least its element;
// GeneratorDescription relies on that.
std::string SettingsParameter(const PluginParam& p, const std::string& only, std::string* error) {
    std::vector<Entry> entries;
    for (int i = 0; i < tools::kPresetCount; ++i) {
        // The stored value uses ':' because MLT would take a text with '=' for keyframes.
        // ParseSettings accepts either.
        entries.push_back(
            {std::string("preset:") + tools::kPresets[i].name, tools::kPresets[i].name});
    }
    if (!Sayable(entries, error)) return {};
    return ListParameter(
        "keywords", p, "", entries,
        "NAME:VALUE items separated by ';' that set parameters exactly, over the values above "
        "(mandel_x:-0.743643887;mandel_y:0.131825904;mandel_escape_limit:1000). Only here: " +
            only +
            ". quality:high renders at high quality. The list puts in preset:NAME, a place of "
            "zelvane presets; items after it change it. Names and values as zelvane render "
            "--param.");
}

// Appends the element for one effect parameter to *xml. True can also mean that nothing was
// appended, so it says only that no error occurred.
bool Parameter(const PluginParam& p, const ParamDef& def, std::string* xml, std::string* error) {
    std::vector<Entry> entries;
    switch (p.kind) {
        case ParamKind::Popup:
            // Must run before the default is chosen, which is picked out of these entries. Popup
            // values count from 1, so a default of item 2 is entry 1, and its text matches a list
            // value exactly.
            if (!PopupEntries(p, def, &entries, error)) return false;
            *xml += ListParameter("list", p, entries.at(def.u.popup.value - 1u).value, entries, "");
            return true;
        case ParamKind::Checkbox:
            *xml += "    <parameter type=\"bool\" name=\"" + Escaped(p.name) + "\" default=\"" +
                    Number(p.dflt) + "\">\n        <name>" + Escaped(p.name) +
                    "</name>\n    </parameter>\n";
            return true;
        case ParamKind::Angle:
            return Scaled(p, 360, 1, xml, error);
        case ParamKind::FloatSlider:
            // A slider that does not start at 0 succeeds without output, since Kdenlive's factor
            // has no offset to go with it; SettingsOnly names it in the Settings comment instead.
            return p.slider_min != 0 || Scaled(p, p.slider_max, def.u.slider.precision, xml, error);
        default:
            return true;
    }
}

}  // namespace

std::string GeneratorDescription(const std::vector<ParamDef>& defs, std::string* error) {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE kpartgui>\n"
        "<generator tag=\"frei0r.zelvane\" id=\"frei0r.zelvane\">\n"
        "    <name>Zelvane Fractal</name>\n"
        "    <description>Mandelbrot and Julia sets, rendered by the Zelvane effect "
        "module</description>\n"
        "    <author>The Zelvane developers</author>\n";
    // Uses the list the plug-in itself gives its host, so names, order and defaults agree with
    // what the plug-in reports when both see the same definitions.
    const std::vector<PluginParam> params = frei0r::PluginParams(defs);
    for (const PluginParam& p : params) {
        if (p.index == 0) {
            const std::string settings = SettingsParameter(p, SettingsOnly(params), error);
            // Any failure drops the text built so far, so a non-empty result is a whole
            // description.
            if (settings.empty()) return {};
            xml += settings;
        } else if (!Parameter(p, defs.at(p.index - 1u), &xml, error)) {
            // The definition above is found through the parameter's index, not its place in this
            // list, because PluginParams leaves out groups and other kinds: index 2 is defs entry
            // 1 even when it comes first here.
            return {};
        }
    }
    return xml + "</generator>\n";
}

}  // namespace zv::kdenlive
