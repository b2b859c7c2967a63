// From an exploration to a video: the `zelvane animate` arguments whose keys follow the view's
// way (ViewHistory::Way) from its first state to its current one, so that the last frame is the
// frame the view shows. Knows no HTTP and no module.
#pragma once

#include <string>
#include <vector>

#include "view/view_history.h"
#include "view/view_place.h"

namespace zv::tools {

struct AnimationPlan {
    double seconds = 0;  // above 0
    double fps = 0;      // above 0
    // The geometry options of the view's command line, one word an entry (--size, 64x36, ...).
    std::vector<std::string> render_args;
};

// Most frames an animation may have (as `zelvane animate --frames` takes).
inline constexpr long long kAnimationMaxFrames = 1000000;

// The arguments after `zelvane animate`: the render options, --param for each value that
// differs from its registered one and never changes on the way, --frames N (seconds x fps,
// rounded), and for each parameter that changes a --key at the frame of every state. A step's
// share of the frames grows with how far it moves the view (magnification and centre in view
// sizes); the way starts slowly and ends slowly (the first key eases in, the last step eases
// out, one step alone eases in and out). False with a reason when N is not 1 to
// kAnimationMaxFrames.
bool AnimationArgs(const LayerShape& layer, const ParamValues& registered,
                   const std::vector<ParamValues>& way, const AnimationPlan& plan,
                   std::vector<std::string>* args, std::string* error);

// The words of a command line for a POSIX shell, separated by blanks (text/quoted.h's
// ShellWord quotes each that needs it).
std::string ShellLine(const std::vector<std::string>& words);

}  // namespace zv::tools
