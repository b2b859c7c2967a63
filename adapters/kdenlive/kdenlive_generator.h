// The Kdenlive generator description of the frei0r plug-in, made from the parameters the module
// registers: which frei0r parameter Kdenlive shows in which of its forms. Pure data work.
//
// Kdenlive shows a double as min..max times a factor, with no offset, and writes every number
// into its clip with 6 significant digits, so:
//   a slider from 0          "constant", min 0, max slider_max, factor slider_max
//   any other slider         left to the Settings text: a frei0r value of 6 digits cannot say
//                              an escape limit of 300 or a centre exactly
//   an angle                 "constant", 0 to 360 degrees, factor 360
//   a popup                  "list" of a value of 6 digits inside each item's band, shown by
//                              the item texts
//   a checkbox               "bool"
//   Settings                 "keywords": a text whose list puts preset:NAME into it
// Every number is written as Kdenlive writes it back, so that a clip holds what was chosen.
#pragma once

#include <string>
#include <vector>

#include "host/param_def.h"

namespace zv::kdenlive {

// The description for the registered definitions (entry n is parameter n + 1), or empty with a
// one-line reason in *error when a popup item or preset name cannot be said in Kdenlive's lists
// (their separators are ';' and ',') or has no value of 6 digits inside its band.
std::string GeneratorDescription(const std::vector<ParamDef>& defs, std::string* error);

}  // namespace zv::kdenlive
