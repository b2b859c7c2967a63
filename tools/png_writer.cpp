// PNG encoding into memory, then one whole-file write.
#include "png_writer.h"

#include <png.h>

#include <csetjmp>

namespace zv::tools {
namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {  // no exception may cross libpng's C frames
        grown = false;
    }
    if (!grown) png_error(png, "out of memory");
}

void NoFlush(png_structp) {}

// Row y as PNG's RGBA samples, big-endian for 16 bits as PNG stores them, into `row`, which
// holds a row.
void PngRow(const ArgbImage& image, std::int32_t y, unsigned char* row) {
    const std::size_t first = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
    for (std::size_t i = first; i < first + static_cast<std::size_t>(image.width); ++i) {
        for (const int c : {1, 2, 3, 0}) {
            const std::uint16_t v = image.Get(i, c);
            if (image.deep) {
                const std::uint16_t s = PngSample16(v);
                *row++ = static_cast<unsigned char>(s >> 8);
                *row++ = static_cast<unsigned char>(s & 0xFF);
            } else {
                *row++ = static_cast<unsigned char>(v);
            }
        }
    }
}

}  // namespace

bool EncodePng(const ArgbImage& image, std::vector<unsigned char>* bytes, std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "cannot start the PNG encoder";
        return false;
    }
    // One row's buffer, made before the jump point so that no C++ object is made or changed
    // between it and a longjmp; each row is built into it and handed over.
    std::vector<unsigned char> row(static_cast<std::size_t>(image.width) * (image.deep ? 8 : 4));
    unsigned char* const samples = row.data();

    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        *error = "PNG encoding failed";
        return false;
    }
    png_set_write_fn(png, bytes, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), image.deep ? 16 : 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < image.height; ++y) {
        PngRow(image, y, samples);
        png_write_row(png, samples);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WritePng(const std::string& path, const ArgbImage& image, std::string* error) {
    std::vector<unsigned char> bytes;
    return EncodePng(image, &bytes, error) && WriteFileAtomically(path, bytes, error);
}

}  // namespace zv::tools
