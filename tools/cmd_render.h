// `zelvane render`: loads the module, sets it up as a host would, renders one frame, tears
// everything down and writes the frame to a PNG or .argb file.
#pragma once

#include <string>
#include <vector>

namespace zv::tool {

// args: the words after "render". Exit status: 0 done, 1 the module or a file failed, 2 usage.
int RunRender(const std::vector<std::string>& args);

}  // namespace zv::tool
