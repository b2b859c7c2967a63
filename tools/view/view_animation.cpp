// The keys of the view's way: a frame for every state, by the distance of each step, eased at
// both ends of the way.
#include "view/view_animation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "session/param_values.h"
#include "text/number_text.h"
#include "text/quoted.h"

namespace zv::tools {
namespace {

// The least share of the way a step gets: a change that moves nothing (a palette) still shows.
constexpr double kLeastStep = 0.25;
constexpr double kMostStep = 100;

// How far a step moves the view: zoom-tool clicks (3 units of magnification) or view sizes of
// the more magnified end (half extents along the shorter side), whichever is more.
double StepLength(const LayerShape& layer, const ParamValues& a, const ParamValues& b) {
    if (ActiveGroup(a) != ActiveGroup(b)) return 1;
    const Place p = PlaceOf(a);
    const Place q = PlaceOf(b);
    double re = 0;
    double im = 0;
    HalfExtents(layer, std::max(p.magnification, q.magnification), &re, &im);
    const double size = std::min(re, im);
    const double moved = std::hypot(q.x - p.x, q.y - p.y) / size;
    const double zoomed = std::fabs(q.magnification - p.magnification) / 3;
    const double length = std::max({moved, zoomed, kLeastStep});
    return std::isfinite(length) ? std::min(length, kMostStep) : kMostStep;
}

bool Eases(const ParamDef& p) {
    return p.kind == ParamKind::FloatSlider || p.kind == ParamKind::Angle;
}

bool HasValue(const ParamDef& p) {
    return Eases(p) || p.kind == ParamKind::Popup || p.kind == ParamKind::Checkbox;
}

}  // namespace

bool AnimationArgs(const LayerShape& layer, const ParamValues& registered,
                   const std::vector<ParamValues>& way, const AnimationPlan& plan,
                   std::vector<std::string>* args, std::string* error) {
    const double wanted = plan.seconds * plan.fps;
    if (!(plan.seconds > 0) || !(plan.fps > 0) || !(wanted >= 0.5) ||
        !(wanted < kAnimationMaxFrames + 0.5)) {
        *error = "seconds x fps must make 1 to " + std::to_string(kAnimationMaxFrames) + " frames";
        return false;
    }
    const long long frames = std::llround(wanted);
    // The frame of each state, by the length of the way so far; a state whose frame the next
    // one takes too is passed over, except the first, which only the last one displaces.
    std::vector<double> along{0};
    for (std::size_t k = 1; k < way.size(); ++k) {
        along.push_back(along.back() + StepLength(layer, way[k - 1], way[k]));
    }
    struct Stop {
        long long frame;
        std::size_t state;
    };
    std::vector<Stop> stops;
    for (std::size_t k = 0; k < way.size(); ++k) {
        const double share = along.back() > 0 ? along[k] / along.back() : 0;
        const long long frame = k + 1 == way.size()
                                    ? frames - 1
                                    : std::llround(share * static_cast<double>(frames - 1));
        if (!stops.empty() && stops.back().frame >= frame) {
            if (stops.size() == 1 && k + 1 < way.size()) continue;  // the first state starts it
            stops.pop_back();
        }
        stops.push_back({frame, k});
    }
    *args = plan.render_args;
    const ParamValues& last = way.back();
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < last.size(); ++i) {
        if (!HasValue(registered[i])) continue;
        const std::string name = ParamNameOf(static_cast<std::uint16_t>(i + 1));
        const bool changes = std::any_of(stops.begin(), stops.end(), [&](const Stop& s) {
            return !SameValue(way[s.state][i], last[i]);
        });
        if (!changes) {
            if (!SameValue(last[i], registered[i])) {
                args->push_back("--param");
                args->push_back(name + "=" + ParamValueText(last[i]));
            }
            continue;
        }
        for (std::size_t s = 0; s < stops.size(); ++s) {
            std::string key = std::to_string(stops[s].frame) + ":" + name + "=" +
                              ParamValueText(way[stops[s].state][i]);
            if (Eases(registered[i]) && s + 1 < stops.size()) {
                if (stops.size() == 2) {
                    key += ":ease-in-out";
                } else if (s == 0) {
                    key += ":ease-in";
                } else if (s + 2 == stops.size()) {
                    key += ":ease-out";
                }
            }
            keys.push_back("--key");
            keys.push_back(key);
        }
    }
    args->push_back("--frames");
    args->push_back(std::to_string(frames));
    args->insert(args->end(), keys.begin(), keys.end());
    return true;
}

std::string ShellLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) line += (line.empty() ? "" : " ") + ShellWord(w);
    return line;
}

}  // namespace zv::tools
