// PNG output in a build without libpng (Debian packages none for MinGW-w64): the same files
// through the zlib encoder, streamed into the output file as the libpng build streams them.
#include "imageio/png_writer.h"
#include "imageio/png_zlib_encoder.h"

namespace zv::tools {
namespace {

PngByteSink IntoFile(OutputFile* file) {
    return [file](const unsigned char* data, std::size_t size, std::string* why) {
        return file->Write(data, size, why);
    };
}

}  // namespace

std::unique_ptr<RowWriter> StartPng(OutputFile* file, const ImageShape& shape, std::string* error) {
    return StartPngWithZlib(shape, IntoFile(file), error);
}

bool WritePngTo(OutputFile* file, const ImageRows& rows, std::string* error) {
    return EncodePngWithZlib(rows, IntoFile(file), error);
}

}  // namespace zv::tools
