// The names scripts and people give the effect's parameters (`--param mandel_x=...`), keyed by
// the identifier numbers the module registers, which stored projects hold and which never change.
// The names are the command's own interface: what a parameter is (kind, range, items, default)
// always comes from the loaded module's registered definition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/param_def.h"
#include "params/param_index.h"

namespace zv::tools {

// The name (lower case) of the parameter at index 1 to 31, or "" for another index.
const char* ParamNameOf(std::uint16_t index);
// Index 1 to 31 of the parameter with this name, or 0. Case, spaces and punctuation do not
// count: "Mandel-X" is mandel_x.
std::uint16_t ParamIndexOf(const std::string& name);
// The index of the parameter a registered definition with this identifier number belongs to, or
// 0 for a number no parameter has.
std::uint16_t ParamIndexOfId(std::int32_t id);
// The names of the parameters that take a value (every one but the groups' starts and ends).
std::vector<std::string> ValueParamNames();
// A registered kind for people ("slider", "group end"), as zelvane info prints it, and as a key
// for scripts ("slider", "group_end"), as the view's JSON gives it.
const char* ParamKindText(ParamKind kind);
const char* ParamKindKey(ParamKind kind);

// The parameter's identifier as the module's sources spell it: PARAM_ and the name in upper
// case ("PARAM_MANDEL_X"), or "(unknown)".
std::string ParamIdentifierOf(std::uint16_t index);

}  // namespace zv::tools
