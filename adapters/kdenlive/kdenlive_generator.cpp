// The Kdenlive generator description of the frei0r plug-in, from the registered parameters.
#include "kdenlive_generator.h"

#include <charconv>
#include <cmath>
#include <set>

#include "frei0r_params.h"
#include "session/presets.h"

namespace zv::kdenlive {
namespace {

using frei0r::PluginParam;

// Shortest text that reads back as the same double, the same in every locale.
std::string Number(double v) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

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
    for (const Entry& e : entries) {
        if (e.value.find(';') != std::string::npos || e.display.find(',') != std::string::npos) {
            *error = "\"" + e.display + "\" cannot be a Kdenlive list entry";
            return false;
        }
    }
    return true;
}

std::string ListParameter(const std::string& type, const PluginParam& p, const std::string& dflt,
                          const std::vector<Entry>& entries, const std::string& comment) {
    std::string values, displays;
    for (const Entry& e : entries) {
        values += (values.empty() ? "" : ";") + e.value;
        displays += (displays.empty() ? "" : ",") + e.display;
    }
    std::string xml = "    <parameter type=\"" + type + "\" name=\"" + Escaped(p.name) +
                      "\" default=\"" + Escaped(dflt) + "\" paramlist=\"" + Escaped(values) +
                      "\">\n        <paramlistdisplay>" + Escaped(displays) +
                      "</paramlistdisplay>\n        <name>" + Escaped(p.name) + "</name>\n";
    if (!comment.empty()) xml += "        <comment>" + Escaped(comment) + "</comment>\n";
    return xml + "    </parameter>\n";
}

std::string ScaledParameter(const PluginParam& p, double max, int decimals) {
    return "    <parameter type=\"constant\" name=\"" + Escaped(p.name) + "\" default=\"" +
           Number(p.dflt) + "\" min=\"0\" max=\"" + Number(max) + "\" factor=\"" + Number(max) +
           "\" decimals=\"" + std::to_string(decimals) + "\">\n        <name>" + Escaped(p.name) +
           "</name>\n    </parameter>\n";
}

std::vector<Entry> PopupEntries(const PluginParam& p, const ParamDef& def) {
    std::vector<Entry> entries;
    const auto items = Split(def.u.popup.items != nullptr ? def.u.popup.items : "", '|');
    for (int k = 1; k <= p.items && k <= static_cast<int>(items.size()); ++k) {
        // The middle of the item's band, as the plug-in gives its default.
        entries.push_back({Number((k - 0.5) / p.items), items[static_cast<std::size_t>(k - 1)]});
    }
    return entries;
}

// The whole numbers a list offers for a slider from lo to hi, the default among them.
std::set<double> Stops(double lo, double hi, double dflt) {
    std::set<double> stops{lo, hi, dflt};
    if (hi - lo <= 64) {
        for (double n = std::ceil(lo); n <= hi; ++n) stops.insert(n);
        return stops;
    }
    for (double scale = 1; scale <= hi; scale *= 10) {
        for (const double step : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 7.5}) {
            const double n = step * scale;
            if (n > lo && n < hi && n == std::floor(n)) stops.insert(n);
        }
    }
    return stops;
}

// The frei0r value the plug-in maps onto exactly n, or NaN.
double ValueFor(const PluginParam& p, double n) {
    const double lo = p.slider_min, hi = p.slider_max;
    double v = (n - lo) / (hi - lo);
    for (int step = 0; step < 8; ++step) {
        for (const double c : {v, std::nextafter(v, 0.0), std::nextafter(v, 1.0)}) {
            if (c >= 0 && c <= 1 && lo + c * (hi - lo) == n) return c;
        }
        v = std::nextafter(v, n > lo + v * (hi - lo) ? 1.0 : 0.0);
    }
    return std::nan("");
}

bool WholeNumberEntries(const PluginParam& p, const ParamDef& def, std::vector<Entry>* entries,
                        std::string* error) {
    const double dflt = def.u.slider.value;
    for (const double n : Stops(p.slider_min, p.slider_max, dflt)) {
        // The default is the plug-in's own default value, which it takes for the registered
        // default exactly.
        const double v = n == dflt ? p.dflt : ValueFor(p, n);
        if (std::isnan(v)) {
            *error = p.name + ": no frei0r value maps onto " + Number(n);
            return false;
        }
        entries->push_back({Number(v), Number(n)});
    }
    return true;
}

std::string SettingsParameter(const PluginParam& p, std::string* error) {
    std::vector<Entry> entries;
    for (int i = 0; i < tools::kPresetCount; ++i) {
        entries.push_back(
            {std::string("preset:") + tools::kPresets[i].name, tools::kPresets[i].name});
    }
    if (!Sayable(entries, error)) return {};
    return ListParameter(
        "keywords", p, "", entries,
        "NAME:VALUE items separated by ';' that set parameters exactly, over the values above: "
        "the centre (mandel_x:-0.743643887;mandel_y:0.131825904), any magnification or escape "
        "limit (mandel_escape_limit:5000), julia_x, julia_y, offset_x, offset_y; quality:high "
        "renders at high quality. The list puts preset:NAME in, a place of zelvane presets; "
        "items after it change it. Names as zelvane render --param.");
}

bool Parameter(const PluginParam& p, const ParamDef& def, std::string* xml, std::string* error) {
    std::vector<Entry> entries;
    switch (p.kind) {
        case ParamKind::Popup:
            entries = PopupEntries(p, def);
            if (!Sayable(entries, error)) return false;
            *xml += ListParameter("list", p, Number(p.dflt), entries, "");
            return true;
        case ParamKind::Checkbox:
            *xml += "    <parameter type=\"bool\" name=\"" + Escaped(p.name) + "\" default=\"" +
                    Number(p.dflt) + "\">\n        <name>" + Escaped(p.name) +
                    "</name>\n    </parameter>\n";
            return true;
        case ParamKind::Angle:
            *xml += ScaledParameter(p, 360, 1);
            return true;
        case ParamKind::FloatSlider:
            if (p.slider_min == 0) {
                *xml += ScaledParameter(p, p.slider_max, def.u.slider.precision);
            } else if (def.u.slider.precision == 0) {
                if (!WholeNumberEntries(p, def, &entries, error)) return false;
                *xml += ListParameter("list", p, Number(p.dflt), entries,
                                      "Other values through Settings");
            }
            return true;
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
    for (const PluginParam& p : frei0r::PluginParams(defs)) {
        if (p.index == 0) {
            const std::string settings = SettingsParameter(p, error);
            if (settings.empty()) return {};
            xml += settings;
        } else if (!Parameter(p, defs.at(p.index - 1u), &xml, error)) {
            return {};
        }
    }
    return xml + "</generator>\n";
}

}  // namespace zv::kdenlive
