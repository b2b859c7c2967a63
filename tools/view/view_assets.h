// The files of the view's page, built into the program from tools/view/ (see
// cmake/embed-files.cmake), so that the page needs nothing beside the binary.
#pragma once

#include <cstddef>

namespace zv::tools {

struct ViewAsset {
    const char* name;  // the file's name, served at "/NAME" ("/" for index.html)
    const char* type;  // its Content-Type
    const unsigned char* data;
    std::size_t size;
};

extern const ViewAsset kViewAssets[];
extern const std::size_t kViewAssetCount;

}  // namespace zv::tools
