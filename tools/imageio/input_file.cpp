// Input files read whole, every read checked.
#include "imageio/input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text/quoted.h"

namespace zv::tools {

bool ReadInputFile(const std::string& path, std::string* text, std::string* error) {
    const bool standard_input = path == "-";
    const std::string name = standard_input ? "standard input" : Quoted(path);
    std::FILE* f = standard_input ? stdin : std::fopen(path.c_str(), "rb");
    const auto fail = [&](const std::string& why) {
        *error = "cannot read " + name + ": " + why;
        if (f != nullptr && !standard_input) std::fclose(f);
        return false;
    };
    if (f == nullptr) return fail(std::strerror(errno));
    // A directory opens for reading on some systems and then reads as nothing at all.
    struct stat st {};
    if (fstat(fileno(f), &st) != 0) return fail(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail("it is a directory");
    text->clear();
    char block[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(block, 1, sizeof block, f);
        if (text->size() + n > kMaxInputFileBytes) return fail("it is larger than 16 MiB");
        text->append(block, n);
        if (n == sizeof block) continue;
        if (std::ferror(f) != 0) return fail(std::strerror(errno));
        break;  // the end of the file
    }
    if (!standard_input) std::fclose(f);
    return true;
}

}  // namespace zv::tools
