// The history, zoom, preset and animation routes of the view server. Each checks its request
// before it takes the module lock; presets are read and written under the lock too, so that two
// pages of one view never write one file at once.
#include "view/view_places.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "session/param_values.h"
#include "session/presets.h"
#include "session/user_presets.h"
#include "text/number_text.h"
#include "view/user_preset_writer.h"
#include "view/view_animation.h"
#include "view/view_place.h"

namespace zv::tools {
namespace {

using nlohmann::json;

void Refuse(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(message + "\n", "text/plain; charset=utf-8");
}

// Bytes that are not valid UTF-8, as a file name or an error text may hold, are replaced; the
// default handler would throw instead.
void SendJson(httplib::Response& res, const json& doc) {
    res.set_content(doc.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

// A JSON array of n finite numbers, into out.
bool Numbers(const json& v, std::size_t n, double* out) {
    // On failure out may be partly filled, so callers must not use it then.
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<double>();
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

// The largest change of magnification one zoom request makes: the slider's whole range.
constexpr double kMostZoom = 130;

// Each setting becomes one NAME=VALUE string, for built-in and user presets alike.
json SettingsList(const std::vector<ParamSetting>& settings) {
    json list = json::array();
    for (const ParamSetting& s : settings) list.push_back(s.name + "=" + s.value);
    return list;
}

}  // namespace

// history_ starts with the values of this moment, which become the state undo cannot go behind.
// Values() reads session_, so session_ has to be declared before history_ in the class.
ViewPlaces::ViewPlaces(RenderSession& session, const RenderOptions& o, const ViewSettings& settings,
                       std::mutex& module, std::atomic<std::uint64_t>& version,
                       std::function<json()> state)
    : session_(session),
      o_(o),
      settings_(settings),
      module_(module),
      version_(version),
      state_(std::move(state)),
      history_(Values()) {}

// Parameters count from 1 and list entries from 0. This takes no lock; the request handlers call
// it with the module lock held.
ParamValues ViewPlaces::Values() const {
    ParamValues v;
    for (std::uint16_t i = 1; i <= session_.ParamCount(); ++i) v.push_back(session_.Param(i));
    return v;
}

// The caller holds the module lock and passes an entry for each parameter of the session.
void ViewPlaces::SetValues(const ParamValues& values) {
    bool changed = false;
    for (std::uint16_t i = 1; i <= session_.ParamCount(); ++i) {
        // Compared before the assignment below, which would make the two equal. Only the value
        // union is written; the rest of the session's definition stays.
        changed |= !SameValue(session_.Param(i), values[i - 1u]);
        session_.Param(i).u = values[i - 1u].u;
    }
    // One step for the whole set, however many values differ, and none when nothing changed, so
    // that setting the same values again does not make a frame in progress outdated.
    if (changed) ++version_;
}

// Reads the values once, so both counts are about the same state. It takes no lock, so the caller
// must hold the module lock.
json ViewPlaces::HistoryCounts() const {
    const ParamValues now = Values();
    return {{"undo", history_.UndoCount(now)}, {"redo", history_.RedoCount(now)}};
}

// The handlers call this with the module lock held, so state_ must not take that lock itself: a
// std::mutex cannot be locked twice by one thread.
void ViewPlaces::Answer(httplib::Response& res) { SendJson(res, state_()); }

// The handlers capture this, so this object must live as long as the server can still call them.
void ViewPlaces::AddRoutes(httplib::Server& http) {
    for (const char* what : {"commit", "undo", "redo"}) {
        // what is a pointer captured by value; it points to a string literal, so it stays valid
        // after the loop.
        http.Post(std::string("/api/history/") + what,
                  [this, what](const httplib::Request&, httplib::Response& res) {
                      PostHistory(what, res);
                  });
    }
    http.Post("/api/zoom",
              [this](const httplib::Request& req, httplib::Response& res) { PostZoom(req, res); });
    http.Get("/api/presets",
             [this](const httplib::Request&, httplib::Response& res) { GetPresets(res); });
    http.Post("/api/presets", [this](const httplib::Request& req, httplib::Response& res) {
        PostPreset(req, res);
    });
    // The pattern takes exactly one path segment as the name, without a slash.
    http.Delete(R"(/api/presets/([^/]+))",
                [this](const httplib::Request& req, httplib::Response& res) {
                    DeletePreset(req.matches[1], res);
                });
    http.Get("/api/animation", [this](const httplib::Request& req, httplib::Response& res) {
        GetAnimation(req, res);
    });
}

void ViewPlaces::PostHistory(const std::string& what, httplib::Response& res) {
    const std::lock_guard<std::mutex> lock(module_);
    const ParamValues now = Values();
    if (what == "commit") {
        // The result is ignored: a commit with nothing new is answered with the state like any
        // other.
        history_.Commit(now);
        return Answer(res);
    }
    ParamValues to;
    const bool moved = what == "undo" ? history_.Undo(now, &to) : history_.Redo(now, &to);
    // A refused redo may still have committed a change made since the last step; the session's
    // values stay as they are.
    if (!moved) return Refuse(res, 409, "nothing to " + what);
    SetValues(to);
    Answer(res);
}

void ViewPlaces::PostZoom(const httplib::Request& req, httplib::Response& res) {
    // With exceptions off, a body that is not JSON parses to a discarded value, which is no object
    // and so ends in the 400 below.
    const json body = json::parse(req.body, nullptr, false);
    double at[2] = {0, 0};
    double rect[4] = {0, 0, 0, 0};
    double by = 0;
    // contains must come before each body[...] lookup, as a missing key may not be read from a
    // const object. The size test refuses additional keys, so a body with at, by and rect together
    // matches neither form.
    const bool is_at = body.is_object() && body.contains("at") && body.contains("by") &&
                       Numbers(body["at"], 2, at) && body["by"].is_number() &&
                       std::isfinite(by = body["by"].get<double>()) && std::fabs(by) <= kMostZoom &&
                       body.size() == 2;
    const bool is_rect = body.is_object() && body.contains("rect") &&
                         Numbers(body["rect"], 4, rect) && body.size() == 1;
    if (!is_at && !is_rect) {
        return Refuse(res, 400,
                      "the body is {\"at\": [U, V], \"by\": DM} with DM from -130 to 130, or "
                      "{\"rect\": [U0, V0, U1, V1]}, in layer pixels");
    }
    // Built from the full-resolution size, not the downsampled one, because the positions in the
    // request are in layer pixels.
    const LayerShape layer{o_.width, o_.height, o_.pixel_aspect};
    const std::lock_guard<std::mutex> lock(module_);
    // The place is read, changed and written back under one lock, so two zooms at once add up
    // instead of one undoing the other.
    ParamValues values = Values();
    const Place from = PlaceOf(values);
    Place to = from;
    if (is_at) {
        to = ZoomAt(layer, from, at[0], at[1], by);
    } else if (!ZoomToRect(layer, from, rect[0], rect[1], rect[2], rect[3], &to)) {
        // Only the local copy exists at this point, so a refusal leaves the session untouched.
        return Refuse(res, 400, "the rectangle has a side under a hundredth of a pixel");
    }
    SetPlace(to, &values);
    // The history is not touched here. The zoom becomes a step with the next commit, undo or redo,
    // so several zooms in a row can be undone as one.
    SetValues(values);
    Answer(res);
}

void ViewPlaces::GetPresets(httplib::Response& res) {
    json presets = json::array();
    json errors = json::array();
    // The built-in presets come from a constant table and need no lock; they are listed before the
    // user's own.
    for (int i = 0; i < kPresetCount; ++i) {
        const Preset& p = kPresets[i];
        presets.push_back({{"name", p.name},
                           {"description", p.title},
                           {"settings", SettingsList(PresetSettings(p))},
                           {"user", false}});
    }
    const std::lock_guard<std::mutex> lock(module_);
    // Without a preset directory the answer still succeeds, with the built-in presets alone and an
    // empty dir.
    if (!settings_.preset_dir.empty()) {
        const UserPresetStore store(settings_.preset_dir);
        std::vector<std::string> names;
        std::string error;
        if (!store.Names(&names, &error)) errors.push_back(error);
        for (const std::string& name : names) {
            UserPreset preset;
            // A preset that cannot be loaded adds its reason to errors and is skipped, so one bad
            // file does not hide the others.
            if (!store.Load(name, &preset, &error)) {
                errors.push_back(error);
                continue;
            }
            presets.push_back({{"name", name},
                               {"description", preset.description},
                               {"settings", SettingsList(preset.settings)},
                               {"user", true}});
        }
    }
    SendJson(res, {{"dir", settings_.preset_dir}, {"presets", presets}, {"errors", errors}});
}

void ViewPlaces::PostPreset(const httplib::Request& req, httplib::Response& res) {
    const json body = json::parse(req.body, nullptr, false);
    // The optional fields are checked for their type here, because value() further down throws
    // when a key holds another type than its default.
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string() ||
        (body.contains("description") && !body["description"].is_string()) ||
        (body.contains("replace") && !body["replace"].is_boolean())) {
        return Refuse(res, 400,
                      "the body is {\"name\": NAME, \"description\": TEXT} (and \"replace\": "
                      "true to write over a preset of that name)");
    }
    if (settings_.preset_dir.empty()) {
        return Refuse(res, 409,
                      "this view keeps no presets: neither XDG_CONFIG_HOME nor HOME is set");
    }
    UserPreset preset;
    preset.name = body["name"].get<std::string>();
    preset.description = body.value("description", "");
    std::string error;
    // The first check that fails leaves its reason in error and the second is not run.
    if (!CheckPresetName(preset.name, &error) ||
        !CheckPresetDescription(preset.description, &error)) {
        return Refuse(res, 400, error);
    }
    const bool replace = body.value("replace", false);
    const std::lock_guard<std::mutex> lock(module_);
    for (std::uint16_t i = 1; i <= session_.ParamCount(); ++i) {
        const ParamDef& p = session_.Param(i);
        // Only values that differ from the registered ones are stored, so a view at its defaults
        // gives an empty list. Parameters of a kind without a value count as equal and are never
        // stored.
        if (!SameValue(p, session_.Registered(i))) {
            preset.settings.push_back({ParamNameOf(i), ParamValueText(p)});
        }
    }
    const UserPresetStore store(settings_.preset_dir);
    std::error_code ec;
    // Asked before saving so that a taken name is answered with 409, while a save that fails gives
    // 500. With ec the test does not throw; a path that cannot be examined counts as absent.
    if (!replace && std::filesystem::exists(store.PathOf(preset.name), ec)) {
        return Refuse(res, 409, "a preset named '" + preset.name + "' exists already");
    }
    if (!SaveUserPreset(settings_.preset_dir, preset, replace, &error)) {
        return Refuse(res, 500, error);
    }
    // SendJson leaves the status alone, so it can be set before the body.
    res.status = 201;
    SendJson(res, {{"name", preset.name},
                   {"file", store.PathOf(preset.name)},
                   {"settings", SettingsList(preset.settings)}});
}

void ViewPlaces::DeletePreset(const std::string& name, httplib::Response& res) {
    if (settings_.preset_dir.empty()) return Refuse(res, 404, "this view keeps no presets");
    const std::lock_guard<std::mutex> lock(module_);
    std::string error;
    const UserPresetStore store(settings_.preset_dir);
    std::error_code ec;
    // The name comes from the URL, so its syntax is tested first and no path is made from one that
    // fails. Both cases get the same 404.
    if (!IsPresetNameSyntax(name) || !std::filesystem::exists(store.PathOf(name), ec)) {
        return Refuse(res, 404, "no user preset named '" + name + "'");
    }
    if (!store.Delete(name, &error)) return Refuse(res, 500, error);
    SendJson(res, {{"deleted", name}});
}

void ViewPlaces::GetAnimation(const httplib::Request& req, httplib::Response& res) {
    AnimationPlan plan;
    // A missing parameter takes the fallback; one that is present must parse and be above 0, and
    // *out is read only after it parsed. Without parameters the plan is 10 seconds at 25 fps,
    // which makes 250 frames.
    const auto number = [&](const char* name, double fallback, double* out) {
        if (!req.has_param(name)) {
            *out = fallback;
            return true;
        }
        return ParseFiniteNumber(req.get_param_value(name), out) && *out > 0;
    };
    if (!number("seconds", 10, &plan.seconds) || !number("fps", 25, &plan.fps)) {
        return Refuse(res, 400, "seconds and fps take numbers above 0");
    }
    plan.render_args = settings_.render_args;
    const LayerShape layer{o_.width, o_.height, o_.pixel_aspect};
    ParamValues registered;
    for (std::uint16_t i = 1; i <= session_.ParamCount(); ++i) {
        registered.push_back(session_.Registered(i));
    }
    std::vector<std::string> args;
    std::string error;
    {
        const std::lock_guard<std::mutex> lock(module_);
        // Way adds current values that are not committed yet, so the video ends at what the view
        // shows, and this GET leaves the history as it was. Both the history and the values need
        // the lock.
        if (!AnimationArgs(layer, registered, history_.Way(Values()), plan, &args, &error)) {
            return Refuse(res, 400, error);
        }
    }
    // The answer carries the arguments twice: as a list, and as one line with each word quoted for
    // a shell.
    std::vector<std::string> words{"zelvane", "animate"};
    words.insert(words.end(), args.begin(), args.end());
    const std::string command = ShellLine(words);
    char rate[32];
    // %.10g writes 25 as 25 and 29.97 as 29.97, without the trailing zeros std::to_string would
    // add. Ten digits with a point and an exponent fit well within 32 characters.
    std::snprintf(rate, sizeof rate, "%.10g", plan.fps);
    // Raw video has no header, so ffmpeg must be told the size of the frames as rendered, after
    // downsampling, and their pixel format.
    const std::string size = std::to_string(DownsampledSide(o_.width, o_.downsample)) + "x" +
                             std::to_string(DownsampledSide(o_.height, o_.downsample));
    const std::string pipe = command + " --raw-video | ffmpeg -f rawvideo -pix_fmt " +
                             (o_.deep ? "rgba64le" : "rgba") + " -video_size " + size +
                             " -framerate " + rate +
                             " -i - -c:v libx264 -pix_fmt yuv420p zelvane.mp4";
    // frames is rounded in the same way as in AnimationArgs, which has already refused a product
    // out of range, so it agrees with the --frames argument.
    SendJson(res, {{"command", command},
                   {"args", args},
                   {"frames", std::llround(plan.seconds * plan.fps)},
                   {"pipe", pipe}});
}

}  // namespace zv::tools
