// The Kdenlive generator description of the frei0r plug-in, made from the parameters the module
// registers: which frei0r parameter Kdenlive shows in which of its forms. Pure data work.
//
// Kdenlive shows a double as min..max times a factor, with no offset, so:
//   a slider from 0          "constant", min 0, max slider_max, factor slider_max
//   a whole-number slider    "list" of whole numbers (every one when there are few, else
//   not from 0                 1-1.5-2-2.5-3-4-5-7.5 steps), each the frei0r value that maps
//                              onto exactly that number; the registered default among them
//   any other slider (X, Y)  left to the Settings text
//   an angle                 "constant", 0 to 360 degrees, factor 360
//   a popup                  "list" of the middle of each item's band, shown by the item texts
//   a checkbox               "bool"
//   Settings                 "keywords": a text whose list puts preset:NAME into it
#pragma once

#include <string>
#include <vector>

#include "host/param_def.h"

namespace zv::kdenlive {

// The description for the registered definitions (entry n is parameter n + 1), or empty with a
// one-line reason in *error when a popup item or preset name cannot be said in Kdenlive's lists
// (their separators are ';' and ',') or a whole number has no frei0r value of its own.
std::string GeneratorDescription(const std::vector<ParamDef>& defs, std::string* error);

}  // namespace zv::kdenlive
