// Routes of the view server and the JSON they speak. Handlers parse and check a request
// before they take the module lock, render under it, and encode PNG files after releasing it.
#include "view/view_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "imageio/output_file.h"
#include "imageio/png_writer.h"
#include "imageio/rgba_samples.h"
#include "session/event_replay.h"
#include "session/interact_script.h"
#include "session/param_values.h"
#include "text/number_text.h"
#include "text/quoted.h"
#include "view/frame_png.h"
#include "view/view_animation.h"
#include "view/view_assets.h"
#include "view/view_frames.h"
#include "view/view_history.h"
#include "view/view_places.h"
#include "view/view_token.h"
#include "view/view_transport.h"

namespace zv::tools {
namespace {

using nlohmann::json;

constexpr char kPlain[] = "text/plain; charset=utf-8";

// The size the arrow tool's inset is made near, at a downsample factor 1/N of the layer.
constexpr double kInsetWidth = 160;
constexpr double kInsetHeight = 120;

void Refuse(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(message + "\n", kPlain);
}

std::string Label(const ParamDef& p) {
    return std::string(p.name, strnlen(p.name, kParamNameSize));
}

// The value of a parameter as the page and scripts read it.
json ValueOf(const ParamDef& p) {
    switch (p.kind) {
        case ParamKind::Popup:
            return p.u.popup.value;
        case ParamKind::Checkbox:
            return p.u.checkbox.value != 0;
        case ParamKind::Angle:
            return FixedDegrees(p.u.angle.value);
        case ParamKind::FloatSlider:
            return p.u.slider.value;
        default:
            return nullptr;
    }
}

// A JSON value as the text of `--param`: strings as they are, whole numbers in decimal, other
// numbers exactly, true and false as on and off.
bool SettingText(const json& v, std::string* text) {
    if (v.is_string()) {
        *text = v.get<std::string>();
    } else if (v.is_boolean()) {
        *text = v.get<bool>() ? "on" : "off";
    } else if (v.is_number_integer()) {
        *text = v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>())
                                       : std::to_string(v.get<std::int64_t>());
    } else if (v.is_number_float()) {
        *text = NumberText(v.get<double>());
    } else {
        return false;
    }
    return true;
}

// Every number in a JSON text as `--param` reads its text: 1e-400 is refused there as out of
// reach, where the JSON parser would quietly make it 0. The first number refused, or empty.
class NumberCheck : public nlohmann::json_sax<json> {
public:
    std::string refused;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t& text) override {
        double v = 0;
        if (ParseFiniteNumber(text, &v)) return true;
        refused = text;
        return false;
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // A number past the parser's own reach (1e400) is a parse error, not a number.
    bool parse_error(std::size_t, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        if (e.id == 406) refused = token;
        return false;
    }
};

}  // namespace

struct ViewServer::Impl {
    Impl(RenderSession& s, const RenderOptions& opts, ViewSettings vs)
        : session(s),
          o(opts),
          settings(std::move(vs)),
          places(session, o, settings, module, version, [this] { return State(); }) {}

    RenderSession& session;
    const RenderOptions& o;
    ViewSettings settings;
    GuardedServer http;
    TokenCheck token;
    std::string host;                       // "127.0.0.1:PORT", the only Host header answered
    std::string origin;                     // "http://127.0.0.1:PORT", the only Origin accepted
    std::mutex module;                      // one command of the module at a time
    std::atomic<std::uint64_t> version{0};  // counts the changes of parameter values
    ViewFrames frames{session, module, version, o};
    int saves = 0;
    // For each slider the module's events move without a clamp, the farthest values below and
    // above its valid range that it has held in this view: the API takes values out to them, so
    // that undo and a script's replay of the state work, while other values stay refused.
    struct Reach {
        double low;
        double high;
    };
    std::vector<Reach> reach;
    ViewPlaces places;  // history, host zoom, presets, animation

    // httplib's stop() does nothing until its accept loop has begun, and the loop then serves
    // for good: a Stop that comes first is kept here, and Serve or Stop acts on it.
    std::mutex serving;
    bool stop_asked = false;               // Stop was called
    bool serve_began = false;              // Serve went past its check: the loop is (nearly) on
    bool loop_stopped = false;             // Stop has stopped the loop
    std::atomic<bool> serve_ended{false};  // Serve has returned

    // Everything below runs with `module` held.

    json State() {
        json params = json::array();
        std::string group;
        std::string command = "zelvane render" + settings.render_options;
        for (std::uint16_t i = 1; i <= session.ParamCount(); ++i) {
            const ParamDef& p = session.Param(i);
            const ParamDef& r = session.Registered(i);
            json e = {{"index", i},
                      {"name", ParamNameOf(i)},
                      {"id", r.id},
                      {"kind", ParamKindKey(r.kind)},
                      {"label", Label(r)}};
            switch (r.kind) {
                case ParamKind::GroupStart:
                    group = Label(r);
                    break;
                case ParamKind::GroupEnd:
                    group.clear();
                    break;
                case ParamKind::Popup:
                    e["items"] = PopupItems(r);
                    e["default"] = r.u.popup.dflt;
                    break;
                case ParamKind::Checkbox:
                    e["default"] = r.u.checkbox.dflt != 0;
                    break;
                case ParamKind::Angle:
                    e["default"] = FixedDegrees(r.u.angle.dflt);
                    break;
                case ParamKind::FloatSlider:
                    e["default"] = r.u.slider.dflt;
                    e["valid_min"] = r.u.slider.valid_min;
                    e["valid_max"] = r.u.slider.valid_max;
                    e["slider_min"] = r.u.slider.slider_min;
                    e["slider_max"] = r.u.slider.slider_max;
                    e["precision"] = r.u.slider.precision;
                    break;
                default:
                    break;
            }
            if (r.kind != ParamKind::GroupStart && r.kind != ParamKind::GroupEnd) {
                e["group"] = group.empty() ? json(nullptr) : json(group);
                e["value"] = ValueOf(p);
                if (!SameValue(p, r)) {
                    command += " --param " + std::string(ParamNameOf(i)) + "=" + ParamValueText(p);
                }
            }
            params.push_back(std::move(e));
        }
        return {{"params", std::move(params)},
                {"size", {{"width", o.width}, {"height", o.height}}},
                {"downsample", FactorText(o.downsample)},
                {"pixel_aspect", FactorText(o.pixel_aspect)},
                {"depth", o.deep ? 16 : 8},
                {"quality", o.high_quality ? "high" : "low"},
                {"command", command},
                {"history", places.HistoryCounts()},
                {"jobs", frames.Jobs()},
                {"version", version.load()}};
    }

    void NoteReach() {
        if (reach.empty()) {
            for (std::uint16_t i = 1; i <= session.ParamCount(); ++i) {
                const ParamDef& r = session.Registered(i);
                reach.push_back(r.kind == ParamKind::FloatSlider
                                    ? Reach{r.u.slider.valid_min, r.u.slider.valid_max}
                                    : Reach{0, 0});
            }
        }
        for (std::uint16_t i = 1; i <= session.ParamCount(); ++i) {
            const ParamDef& p = session.Param(i);
            if (!EventsMovePastRange(i) || p.kind != ParamKind::FloatSlider) continue;
            reach[i - 1u].low = std::min(reach[i - 1u].low, p.u.slider.value);
            reach[i - 1u].high = std::max(reach[i - 1u].high, p.u.slider.value);
        }
    }

    // A value past the valid range that the module has reached in this view, for parameter i.
    bool Reached(std::uint16_t i, const ParamDef& def) {
        const double v = def.u.slider.value;
        return def.kind == ParamKind::FloatSlider && i <= reach.size() && v >= reach[i - 1u].low &&
               v <= reach[i - 1u].high;
    }

    std::vector<double> Values() {
        std::vector<double> v;
        for (std::uint16_t i = 1; i <= session.ParamCount(); ++i) {
            const ParamDef& p = session.Param(i);
            v.push_back(p.kind == ParamKind::FloatSlider ? p.u.slider.value : 0);
        }
        return v;
    }

    // Renders the current values at this geometry, as the view's frame (which a newer frame
    // drops) or as another picture; answers the request itself when no frame comes of it.
    bool RenderFrame(FrameWish wish, Frame* frame, httplib::Response& res) {
        std::string error;
        switch (frames.Render(wish, frame, &error)) {
            case FrameResult::Made:
                return true;
            case FrameResult::Superseded:
                Refuse(res, 409, "superseded by a newer frame of other values");
                return false;
            case FrameResult::Failed:
                break;
        }
        Refuse(res, 500, error);
        return false;
    }

    void GetParams(httplib::Response& res) {
        const std::lock_guard<std::mutex> lock(module);
        res.set_content(State().dump(-1, ' ', false, json::error_handler_t::replace),
                        "application/json");
    }

    void PostParams(const httplib::Request& req, httplib::Response& res) {
        NumberCheck numbers;
        if (!json::sax_parse(req.body, &numbers) && !numbers.refused.empty()) {
            return Refuse(res, 400, Quoted(numbers.refused) + " is not a finite number");
        }
        const json body = json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            return Refuse(res, 400, "the body must be a JSON object of parameter names and values");
        }
        struct Change {
            std::uint16_t index;
            ParamDef def;
        };
        const std::lock_guard<std::mutex> lock(module);
        // Every value is checked on a copy first, so a refused request changes nothing.
        std::vector<Change> changes;
        json notes = json::array();
        for (const auto& [name, value] : body.items()) {
            const std::uint16_t index = ParamIndexOf(name);
            if (index == 0 || index > session.ParamCount()) {
                return Refuse(res, 400, "no parameter named '" + name + "'");
            }
            std::string text;
            if (!SettingText(value, &text)) {
                return Refuse(res, 400, name + ": takes a number, a string, true or false");
            }
            Change c{index, session.Param(index)};
            std::string why;
            PastRange past{index, {}};
            if (!ApplyParamValue(text, &c.def, &why, &past)) {
                return Refuse(res, 400, name + ": " + why);
            }
            if (!past.note.empty()) {
                // What a user types stays inside the range; the module's own values come back.
                if (!Reached(index, c.def)) {
                    ApplyParamValue(text, &c.def, &why);
                    return Refuse(res, 400, name + ": " + why);
                }
                notes.push_back(name + ": " + past.note);
            }
            changes.push_back(c);
        }
        bool changed = false;
        for (const Change& c : changes) {
            changed |= !SameValue(session.Param(c.index), c.def);
            session.Param(c.index).u = c.def.u;
        }
        if (changed) ++version;
        json answer = State();
        if (!notes.empty()) answer["notes"] = std::move(notes);
        res.set_content(answer.dump(-1, ' ', false, json::error_handler_t::replace),
                        "application/json");
    }

    void PostEvents(const httplib::Request& req, httplib::Response& res) {
        sim::WindowTransform t;
        if (req.has_param("window-scale")) {
            if (!ParseFiniteNumber(req.get_param_value("window-scale"), &t.scale) ||
                !(t.scale > 0)) {
                return Refuse(res, 400, "window-scale takes a number above 0");
            }
        }
        if (req.has_param("window-offset")) {
            const std::string v = req.get_param_value("window-offset");
            const auto comma = v.find(',');
            if (comma == std::string::npos || !ParseFiniteNumber(v.substr(0, comma), &t.offset_x) ||
                !ParseFiniteNumber(v.substr(comma + 1), &t.offset_y)) {
                return Refuse(res, 400, "window-offset takes DX,DY, not '" + v + "'");
            }
        }
        std::istringstream in(req.body);
        std::vector<ScriptEvent> events;
        ScriptError bad;
        if (!ParseScript(in, &events, &bad)) {
            return Refuse(res, 400, "line " + std::to_string(bad.line) + ": " + bad.what);
        }
        const std::lock_guard<std::mutex> lock(module);
        sim::EventWindow& window = WindowOf(session);
        window.SetTransform(t);
        window.ClearStroked();
        const std::vector<double> before = Values();
        json errors = json::array();
        for (const ScriptEvent& e : events) {
            const EventReport report = PlayEvent(session, e);
            if (!report.text.empty()) errors.push_back(report.text);
        }
        if (Values() != before) ++version;
        NoteReach();
        // Whether the last event asked the host for drag events, as a click does to start a
        // drag: the page sends drags only then, as a host would.
        const bool want_drag = !events.empty() && window.record().want_drag != 0 &&
                               events.back().kind == ScriptEvent::Kind::Click;
        const json answer = {{"params", SliderLines(session)},
                             {"paths", PathLines(window.stroked())},
                             {"errors", std::move(errors)},
                             {"want_drag", want_drag},
                             {"version", version.load()}};
        window.ClearStroked();
        res.set_content(answer.dump(-1, ' ', false, json::error_handler_t::replace),
                        "application/json");
    }

    // The depth of a request: 8 or 16, or the command's when not given.
    bool DepthOf(const httplib::Request& req, bool* deep, httplib::Response& res) {
        *deep = o.deep;
        if (!req.has_param("depth")) return true;
        const std::string d = req.get_param_value("depth");
        if (d != "8" && d != "16") {
            Refuse(res, 400, "depth takes 8 or 16, not '" + d + "'");
            return false;
        }
        *deep = d == "16";
        return true;
    }

    void GetFrame(const httplib::Request& req, httplib::Response& res) {
        Rational ds = o.downsample;
        if (req.has_param("downsample")) {
            const std::string v = req.get_param_value("downsample");
            if (!ParseFactor(std::string(v), &ds)) {
                return Refuse(res, 400,
                              "downsample takes NUM/DEN, each 1 to 65536, not '" + v + "'");
            }
            // Drafts are smaller than the frame; nothing larger than the command's own is made.
            const double limit =
                std::max(1.0, static_cast<double>(o.downsample.num) / o.downsample.den);
            if (static_cast<double>(ds.num) / ds.den > limit || DownsampledSide(o.width, ds) < 1 ||
                DownsampledSide(o.height, ds) < 1) {
                return Refuse(res, 400,
                              "downsample " + v + " is above " + FactorText(o.downsample) +
                                  " or leaves no pixel");
            }
        }
        bool deep = false;
        if (!DepthOf(req, &deep, res)) return;
        const std::string format = req.has_param("format") ? req.get_param_value("format") : "png";
        if (format != "png" && format != "rgba") {
            return Refuse(res, 400, "format takes png or rgba, not '" + format + "'");
        }
        if (format == "rgba" && deep) return Refuse(res, 400, "format rgba has 8 bits a channel");
        FrameWish wish;
        wish.downsample = ds;
        wish.deep = deep;
        Frame frame;
        if (!RenderFrame(wish, &frame, res)) return;
        SendImage(frame, format, res);
    }

    // The arrow tool's inset: the Julia set of c = RE,IM (see JuliaOf), about kInsetWidth x
    // kInsetHeight pixels at a downsample factor of the layer, rendered as every frame is.
    void GetJulia(const httplib::Request& req, httplib::Response& res) {
        const std::string c = req.has_param("c") ? req.get_param_value("c") : "";
        const auto comma = c.find(',');
        double re = 0;
        double im = 0;
        if (comma == std::string::npos || !ParseFiniteNumber(c.substr(0, comma), &re) ||
            !ParseFiniteNumber(c.substr(comma + 1), &im)) {
            return Refuse(res, 400, "c takes RE,IM, two numbers, not '" + c + "'");
        }
        const std::string format = req.has_param("format") ? req.get_param_value("format") : "png";
        if (format != "png" && format != "rgba") {
            return Refuse(res, 400, "format takes png or rgba, not '" + format + "'");
        }
        FrameWish wish;
        const std::int32_t n = std::max<std::int32_t>(
            1, static_cast<std::int32_t>(
                   std::ceil(std::max(o.width / kInsetWidth, o.height / kInsetHeight))));
        wish.downsample = Rational{1, static_cast<std::uint32_t>(n)};
        wish.view = false;  // neither drops the view's frames nor is dropped by them
        std::string error;
        if (!JuliaOf(re, im, &wish.adjust, &error)) return Refuse(res, 500, error);
        Frame frame;
        if (!RenderFrame(wish, &frame, res)) return;
        res.set_header("X-Zelvane-Julia", NumberText(re) + "," + NumberText(im));
        SendImage(frame, format, res);
    }

    // The values of the Julia set of c = (re, im): the set choice Julia, c as the Mandelbrot
    // group's centre (which gives every Julia set its constant), the Julia group's view as
    // registered, which shows the whole set, and no overlay; every other value as it is.
    bool JuliaOf(double re, double im, std::function<void(std::vector<ParamBits>*)>* adjust,
                 std::string* error) {
        std::vector<ParamBits> set;
        const auto put = [&](const char* name, const ParamDef& def) {
            const std::uint16_t index = ParamIndexOf(name);
            ParamBits b{};
            if (index == 0 || !BitsOf(index, def, &b)) return false;
            set.push_back(b);
            return true;
        };
        const auto registered = [&](const char* name) {
            const std::uint16_t index = ParamIndexOf(name);
            return index >= 1 && index <= session.ParamCount() ? session.Registered(index)
                                                               : ParamDef{};
        };
        ParamDef choice = registered("set_choice");
        ParamDef x = registered("mandel_x");
        ParamDef y = registered("mandel_y");
        ParamDef overlay = registered("overlay");
        std::string why;
        x.u.slider.value = re;
        y.u.slider.value = im;
        overlay.u.checkbox.value = 0;
        if (choice.kind != ParamKind::Popup || !ApplyParamValue("julia", &choice, &why) ||
            !put("set_choice", choice) || !put("mandel_x", x) || !put("mandel_y", y) ||
            !put("overlay", overlay) || !put("julia_x", registered("julia_x")) ||
            !put("julia_y", registered("julia_y")) ||
            !put("julia_magnification", registered("julia_magnification"))) {
            *error = "the module registered no Julia set choice or group";
            return false;
        }
        *adjust = [set](std::vector<ParamBits>* values) {
            for (ParamBits& v : *values) {
                for (const ParamBits& s : set) {
                    if (s.index == v.index) v.bits = s.bits;
                }
            }
        };
        return true;
    }

    // A frame as the answer: PNG or the raw RGBA the page draws, and the headers of its making.
    void SendImage(const Frame& frame, const std::string& format, httplib::Response& res) {
        const auto encoding = std::chrono::steady_clock::now();
        const ArgbImage& image = frame.image;
        std::string body;
        if (format == "rgba") {
            // The page's own frames: what a canvas takes as it is, with nothing to encode or
            // decode on either side.
            body.resize(image.bytes.size());
            RgbaRow8(image.bytes.data(), image.bytes.size() / 4,
                     reinterpret_cast<unsigned char*>(body.data()));
        } else {
            std::vector<unsigned char> png;
            std::string error;
            // With workers there are cores to compress the frame's bands side by side.
            if (!EncodeFramePng(image, frames.Jobs(), &png, &error)) {
                return Refuse(res, 500, error);
            }
            body.assign(png.begin(), png.end());
        }
        const double encode_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - encoding)
                .count();
        res.set_header("X-Zelvane-Size",
                       std::to_string(image.width) + "x" + std::to_string(image.height));
        res.set_header("X-Zelvane-Passes", std::to_string(frame.passes));
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", frame.render_ms);
        res.set_header("X-Zelvane-Render-Ms", text);
        std::snprintf(text, sizeof text, "%.1f", encode_ms);
        res.set_header("X-Zelvane-Encode-Ms", text);
        res.set_header("X-Zelvane-Version", std::to_string(frame.version));
        res.set_content(std::move(body),
                        format == "rgba" ? "application/octet-stream" : "image/png");
    }

    void PostSave(const httplib::Request& req, httplib::Response& res) {
        bool deep = false;
        if (!DepthOf(req, &deep, res)) return;
        FrameWish wish;
        wish.downsample = o.downsample;
        wish.deep = deep;
        wish.view = false;  // a save is never dropped
        Frame frame;
        if (!RenderFrame(wish, &frame, res)) return;
        std::string name;
        std::string error;
        const std::lock_guard<std::mutex> lock(module);  // for the count of saves
        // The name is the server's: the time, then a count. The file is made whole under a
        // temporary name and then given the first of these names that no file has, without
        // replacing one, so that views saving into one directory at once each keep every file.
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        const std::filesystem::path dir(settings.save_dir);
        const auto next_name = [&] {
            return (dir /
                    (std::string("zelvane-") + stamp + "-" + std::to_string(++saves) + ".png"))
                .string();
        };
        OutputFile file;
        std::string path;
        if (!file.Open(next_name(), &error) || !WritePngTo(&file, RowsOf(frame.image), &error) ||
            !file.CommitAsNew(next_name, &path, &error)) {
            return Refuse(res, 500, error);
        }
        name = std::filesystem::path(path).filename().string();
        // The directory as the system names it: "." would tell the page's user nothing.
        std::error_code ec;
        std::filesystem::path where = std::filesystem::weakly_canonical(dir, ec);
        if (ec) where = std::filesystem::absolute(dir, ec);
        const std::string message = "Saved " + Quoted(name) + " (" + (deep ? "16" : "8") +
                                    " bits) in " + Quoted(where.string());
        res.set_content(json{{"file", name},
                             {"dir", where.string()},
                             {"depth", deep ? 16 : 8},
                             {"message", message}}
                            .dump(-1, ' ', false, json::error_handler_t::replace),
                        "application/json");
    }

    void Routes() {
        // Headers and body go out in two writes: without this the body of a small answer
        // waits for the delayed acknowledgement of the headers, some 40 ms.
        http.set_tcp_nodelay(true);
        http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Cache-Control", "no-store");
            res.set_header("X-Content-Type-Options", "nosniff");
            // No page elsewhere may frame the page or load its frames and answers, refusals
            // included.
            res.set_header("X-Frame-Options", "DENY");
            res.set_header("Cross-Origin-Resource-Policy", "same-origin");
            // A page elsewhere must not reach the module through a name that resolves here, nor
            // write to it from its own origin.
            if (req.get_header_value("Host") != host) {
                Refuse(res, 403, "this server answers only to the host " + host);
                return httplib::Server::HandlerResponse::Handled;
            }
            if (req.has_header("Origin") && req.get_header_value("Origin") != origin) {
                Refuse(res, 403,
                       "requests from " + Quoted(req.get_header_value("Origin")) + " are refused");
                return httplib::Server::HandlerResponse::Handled;
            }
            // Other accounts on the machine reach the loopback address too.
            if (!token.Admits(req)) {
                Refuse(res, 403,
                       "this view asks for its token: open the address that zelvane view "
                       "printed, or send ?token=T or the header Authorization: Bearer T");
                return httplib::Server::HandlerResponse::Handled;
            }
            token.Remember(req, res);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        for (std::size_t i = 0; i < kViewAssetCount; ++i) {
            const ViewAsset& a = kViewAssets[i];
            const std::string name = a.name;
            const std::string path = name == "index.html" ? "/" : "/" + name;
            http.Get(path, [a](const httplib::Request&, httplib::Response& res) {
                res.set_header("Content-Security-Policy",
                               "default-src 'self'; img-src 'self' blob: data:; object-src 'none'; "
                               "frame-ancestors 'none'");
                res.set_content(reinterpret_cast<const char*>(a.data), a.size, a.type);
            });
        }
        http.Get("/api/params",
                 [this](const httplib::Request&, httplib::Response& res) { GetParams(res); });
        http.Post("/api/params", [this](const httplib::Request& req, httplib::Response& res) {
            PostParams(req, res);
        });
        http.Post("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
            PostEvents(req, res);
        });
        http.Get("/api/frame", [this](const httplib::Request& req, httplib::Response& res) {
            GetFrame(req, res);
        });
        http.Get("/api/julia", [this](const httplib::Request& req, httplib::Response& res) {
            GetJulia(req, res);
        });
        http.Post("/api/save", [this](const httplib::Request& req, httplib::Response& res) {
            PostSave(req, res);
        });
        places.AddRoutes(http);
        http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return;
            if (res.status == 404) {
                res.set_content("no such page or API\n", kPlain);
            } else if (res.status == 413) {
                res.set_content(
                    "the body is over " + std::to_string(ViewLimits::kBody) + " bytes\n", kPlain);
            } else {
                res.set_content("refused with status " + std::to_string(res.status) + "\n", kPlain);
            }
        });
    }
};

ViewServer::ViewServer(RenderSession& session, const RenderOptions& o, ViewSettings settings)
    : impl_(std::make_unique<Impl>(session, o, std::move(settings))) {
    impl_->Routes();
    impl_->NoteReach();  // values --param took past the range come back too
    impl_->host = "127.0.0.1:0";
    impl_->origin = "http://" + impl_->host;
    impl_->token = TokenCheck(impl_->settings.token, 0);
}

ViewServer::~ViewServer() { Stop(); }

bool ViewServer::Bind(int port, std::string* error) {
    const int bound = impl_->http.BindExclusive("127.0.0.1", port, error);
    if (bound <= 0) return false;
    port_ = bound;
    impl_->host = "127.0.0.1:" + std::to_string(port_);
    impl_->origin = "http://" + impl_->host;
    impl_->token = TokenCheck(impl_->settings.token, port_);
    return true;
}

std::string ViewServer::AnswerBytes(const std::string& bytes) {
    return impl_->http.AnswerBytes(bytes);
}

bool ViewServer::Serve() {
    {
        const std::lock_guard<std::mutex> lock(impl_->serving);
        if (impl_->stop_asked) return true;
        impl_->serve_began = true;
    }
    const bool served = impl_->http.listen_after_bind();
    impl_->serve_ended = true;
    return served;
}

bool ViewServer::StartWorkers(std::string* error) {
    const ViewSettings& s = impl_->settings;
    return impl_->frames.Start(s.jobs, s.worker_args, s.worker_program, error);
}

std::vector<int> ViewServer::WorkerPids() const { return impl_->frames.WorkerPids(); }

void ViewServer::Stop() {
    if (impl_ == nullptr) return;
    StopServing();
    // No request is under way any more: the workers see their requests end and exit.
    std::string error;
    if (!impl_->frames.Stop(&error)) std::fprintf(stderr, "zelvane view: %s\n", error.c_str());
}

void ViewServer::StopServing() {
    const std::lock_guard<std::mutex> lock(impl_->serving);
    impl_->stop_asked = true;
    if (!impl_->serve_began || impl_->loop_stopped) return;  // a Serve to come returns at once
    // Serve is on its way into the loop, or in it, or done: wait for the loop to run before
    // stopping it, since a stop before then would be lost.
    while (!impl_->serve_ended) {
        if (impl_->http.is_running()) {
            impl_->http.Halt();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    impl_->loop_stopped = true;
}

}  // namespace zv::tools
