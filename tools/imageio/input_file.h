// Reading a small input file of the zelvane command whole (an event script), with every read
// checked: a directory, a file that cannot be opened or read, or one beyond the size limit is
// an error that names the file and says why.
#pragma once

#include <cstddef>
#include <string>

namespace zv::tools {

// Scripts are text typed or generated for a session; anything larger is not one.
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{16} << 20;

// The whole of the file at path ("-" is standard input) in *text. False with a one-line reason
// that names the file.
bool ReadInputFile(const std::string& path, std::string* text, std::string* error);

}  // namespace zv::tools
