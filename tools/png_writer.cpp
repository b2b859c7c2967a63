// PNG encoding, streamed row by row into the output file.
#include "png_writer.h"

#include <png.h>

#include <csetjmp>
#include <memory>
#include <vector>

#include "options.h"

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

// Row y as PNG's RGBA samples, big-endian for 16 bits as PNG stores them, into `samples`,
// which holds a row.
void PngRow(const ImageRows& rows, std::int32_t y, unsigned char* samples) {
    const unsigned char* row = rows.Row(y);
    for (std::int32_t x = 0; x < rows.width; ++x) {
        for (const int c : {1, 2, 3, 0}) {
            const std::uint16_t v = rows.Get(row, x, c);
            if (rows.deep) {
                const std::uint16_t s = PngSample16(v);
                *samples++ = static_cast<unsigned char>(s >> 8);
                *samples++ = static_cast<unsigned char>(s & 0xFF);
            } else {
                *samples++ = static_cast<unsigned char>(v);
            }
        }
    }
}

// The whole PNG stream into the sink. False with a reason; what was written is then unfinished.
bool Encode(const ImageRows& rows, const Sink& sink, const std::string& what) {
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width),
                 static_cast<png_uint_32>(rows.height), rows.deep ? 16 : 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < rows.height; ++y) {
        PngRow(rows, y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const ImageRows& rows, std::string* error) {
    // On the heap, as everything else that changes between the jump point and a longjmp: a
    // local changed there would have no certain value after the jump.
    const auto file = std::make_unique<OutputFile>();
    if (!file->Open(path, error)) return false;
    // On failure the OutputFile removes its temporary file.
    return Encode(rows, Sink{file.get(), nullptr, error}, Quoted(path)) && file->Commit(error);
}

bool EncodePng(const ImageRows& rows, std::vector<unsigned char>* bytes, std::string* error) {
    bytes->clear();
    return Encode(rows, Sink{nullptr, bytes, error}, "a frame");
}

}  // namespace zv::tools
