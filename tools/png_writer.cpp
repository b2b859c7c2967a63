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

// One PNG row of RGBA samples, big-endian for 16 bits as PNG stores them.
std::vector<unsigned char> PngRow(const ArgbImage& image, std::int32_t y) {
    std::vector<unsigned char> row;
    row.reserve(static_cast<std::size_t>(image.width) * (image.deep ? 8 : 4));
    const std::uint16_t* p = image.argb.data() + static_cast<std::size_t>(y) * image.width * 4;
    for (std::int32_t x = 0; x < image.width; ++x, p += 4) {
        const std::uint16_t rgba[4] = {p[1], p[2], p[3], p[0]};
        for (const std::uint16_t v : rgba) {
            if (image.deep) {
                const std::uint16_t s = PngSample16(v);
                row.push_back(static_cast<unsigned char>(s >> 8));
                row.push_back(static_cast<unsigned char>(s & 0xFF));
            } else {
                row.push_back(static_cast<unsigned char>(v));
            }
        }
    }
    return row;
}

}  // namespace

std::uint16_t PngSample16(std::uint16_t v) {
    const std::uint32_t s = (static_cast<std::uint32_t>(v) * 65535u + 16384u) / 32768u;
    return static_cast<std::uint16_t>(s > 65535u ? 65535u : s);  // values above full intensity
}

bool EncodePng(const ArgbImage& image, std::vector<unsigned char>* bytes, std::string* error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "cannot start the PNG encoder";
        return false;
    }
    // Rows are built before the jump point, so no C++ object is live across a longjmp.
    std::vector<std::vector<unsigned char>> rows;
    rows.reserve(static_cast<std::size_t>(image.height));
    for (std::int32_t y = 0; y < image.height; ++y) rows.push_back(PngRow(image, y));
    std::vector<png_bytep> row_pointers;
    for (auto& r : rows) row_pointers.push_back(r.data());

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
    png_write_image(png, row_pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WritePng(const std::string& path, const ArgbImage& image, std::string* error) {
    std::vector<unsigned char> bytes;
    return EncodePng(image, &bytes, error) && WriteFileAtomically(path, bytes, error);
}

}  // namespace zv::tools
