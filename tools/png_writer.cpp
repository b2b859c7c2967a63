// PNG encoding, streamed row by row into the output file.
#include "png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <vector>

#include "options.h"
#include "png_compression.h"

namespace zv::tools {
namespace {

// What libpng's callbacks reach: the file or the memory the bytes go to, and where the reason
// goes when they cannot be written.
struct Sink {
    OutputFile* file;
    std::vector<unsigned char>* bytes;  // when file is null
    std::string* error;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    bool written = false;
    try {
        if (sink->file != nullptr) {
            written = sink->file->Write(data, length, sink->error);
        } else {
            sink->bytes->insert(sink->bytes->end(), data, data + length);
            written = true;
        }
    } catch (...) {  // no exception may cross libpng's C frames
        *sink->error = "out of memory";
    }
    if (!written) {
        if (sink->error->empty()) *sink->error = "out of memory";
        png_error(png, "write failed");
    }
}

void NoFlush(png_structp) {}

// The whole PNG stream into the sink. False with a reason; what was written is then unfinished.
bool Encode(const ImageRows& rows, const Sink& sink, const std::string& what, bool fast) {
    std::string* const error = sink.error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "cannot start the PNG encoder";
        return false;
    }
    // Everything the jump may return to is made before the jump point, so that no C++ object
    // is made or changed between it and a longjmp; each row is built into one buffer.
    std::vector<unsigned char> row(rows.RowBytes());
    error->clear();

    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        if (error->empty()) *error = "PNG encoding of " + what + " failed";
        return false;
    }
    png_set_write_fn(png, const_cast<Sink*>(&sink), WriteBytes, NoFlush);
    if (fast) {
        // One filter, zlib's fastest level and run-length matches: the same pixels in a larger
        // file made in less time, for a frame that goes to a browser on this machine.
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    } else {
        // The settings of the zlib encoder too (see png_compression.h), and its chunk size.
        png_set_compression_level(png, kPngFileCompression.level);
        png_set_compression_strategy(png, kPngFileCompression.strategy);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_buffer_size(png, kPngFileCompression.idat_bytes);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width),
                 static_cast<png_uint_32>(rows.height), rows.deep ? 16 : 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < rows.height; ++y) {
        PngSamples(rows, y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePngTo(OutputFile* file, const ImageRows& rows, std::string* error) {
    // On failure the caller's OutputFile removes its temporary file.
    return Encode(rows, Sink{file, nullptr, error}, Quoted(file->TemporaryPath()), false);
}

bool EncodePng(const ImageRows& rows, std::vector<unsigned char>* bytes, std::string* error,
               PngSpeed speed) {
    bytes->clear();
    return Encode(rows, Sink{nullptr, bytes, error}, "a frame", speed == PngSpeed::Fast);
}

}  // namespace zv::tools
