// PNG output in a build without libpng (Debian packages none for MinGW-w64): the same files
// through the zlib encoder, streamed into the output file as the libpng build streams them.
#include "png_writer.h"
#include "png_zlib_encoder.h"

namespace zv::tools {

bool WritePngTo(OutputFile* file, const ImageRows& rows, std::string* error) {
    const PngByteSink write = [file](const unsigned char* data, std::size_t size,
                                     std::string* why) { return file->Write(data, size, why); };
    return EncodePngWithZlib(rows, write, error);
}

}  // namespace zv::tools
