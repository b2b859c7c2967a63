// PNG files in every build, through the zlib encoder on the writer's threads, streamed into the
// output file: so the Linux and the Windows builds write the same bytes (Debian packages no
// libpng for MinGW-w64).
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
    return StartPngWithZlib(shape, kPngFileCompression, PngThreads(), IntoFile(file), error);
}

bool WritePngTo(OutputFile* file, const ImageRows& rows, std::string* error) {
    return EncodePngWithZlib(rows, kPngFileCompression, PngThreads(), IntoFile(file), error);
}

}  // namespace zv::tools
