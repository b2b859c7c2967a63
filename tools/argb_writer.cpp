// Raw .argb files, written row by row from the image itself.
#include "argb_writer.h"

#include <vector>

namespace zv::tools {

bool WriteArgbTo(OutputFile* file, const ImageRows& rows, std::string* error) {
    const std::size_t bytes = rows.RowBytes();
    file->Reserve(bytes * static_cast<std::size_t>(rows.height));
    // Rows whose 16-bit channels lie in the other byte order go through one row of swapping.
    std::vector<unsigned char> swapped(rows.deep && !rows.little_endian ? bytes : 0);
    // Rows that lie one after the other, top first, are the file as it is: one write.
    if (swapped.empty() && rows.stride == static_cast<std::ptrdiff_t>(bytes)) {
        return file->Write(rows.top, bytes * static_cast<std::size_t>(rows.height), error);
    }
    for (std::int32_t y = 0; y < rows.height; ++y) {
        const unsigned char* row = rows.Row(y);
        if (!swapped.empty()) {
            for (std::size_t i = 0; i < bytes; i += 2) {
                swapped[i] = row[i + 1];
                swapped[i + 1] = row[i];
            }
            row = swapped.data();
        }
        if (!file->Write(row, bytes, error)) return false;
    }
    return true;
}

}  // namespace zv::tools
