// Failing with a one-line reason: the shape of every check on the command's side, which
// returns false with what is wrong in *error.
#pragma once

#include <string>
#include <utility>

namespace zv::tools {

inline bool Fail(std::string* error, std::string reason) {
    *error = std::move(reason);
    return false;
}

}  // namespace zv::tools
