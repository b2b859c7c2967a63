// PNG output in a build without libpng (Debian packages none for MinGW-w64): the same files
// through the zlib encoder, streamed into the output file as the libpng build streams them.
#include "png_writer.h"
#include "png_zlib_encoder.h"

namespace zv::tools {

bool WritePng(const std::string& path, const ImageRows& rows, std::string* error) {
    OutputFile file;
    if (!file.Open(path, error)) return false;
    const PngByteSink write = [&file](const unsigned char* data, std::size_t size,
                                      std::string* why) { return file.Write(data, size, why); };
    // The OutputFile removes its temporary file when the encoding stops.
    return EncodePngWithZlib(rows, write, error) && file.Commit(error);
}

}  // namespace zv::tools
