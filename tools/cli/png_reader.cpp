// The --layer PNG through libpng's row interface: the samples of each row as the file holds
// them, without libpng's transformations; only the pixels the layer samples are looked at.
#include "cli/png_reader.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/options.h"
#include "cli/render_options.h"

namespace zv::tools {

// What libpng's callbacks reach, and the state of one file. Nothing here is a local of the
// function that sets the jump point, so nothing has an uncertain value after a longjmp.
struct LayerPng::Decoder {
    std::string path;
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char reason[200] = {};  // libpng's or the reader's message, set before each longjmp

    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    bool interlaced = false;
    // tRNS: the palette's alpha values, or the one colour that is clear.
    png_bytep trans_alpha = nullptr;
    int trans_count = 0;
    png_color_16p trans_color = nullptr;

    std::vector<png_byte> row;          // one row of the file
    std::vector<std::uint32_t> file_x;  // the file column of each layer column
    std::vector<std::uint32_t> file_y;  // the file row of each layer row
    bool used = false;                  // rows have been read

    ~Decoder() {
        png_destroy_read_struct(&png, &info, nullptr);
        if (file != nullptr) std::fclose(file);
    }

    // Sample `channel` of pixel i of the row, in the file's bit depth.
    std::uint32_t Sample(std::uint32_t i, int channels, int channel) const {
        const std::uint64_t k = static_cast<std::uint64_t>(i) * channels + channel;
        if (bit_depth == 16) return static_cast<std::uint32_t>(row[2 * k] << 8 | row[2 * k + 1]);
        if (bit_depth == 8) return row[k];
        const std::uint64_t bit = k * static_cast<std::uint64_t>(bit_depth);
        const int shift = 8 - bit_depth - static_cast<int>(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << bit_depth) - 1);
    }

    // The alpha of pixel i of the row as 0 to 65535: the alpha sample, the palette entry's
    // tRNS alpha, clear for the tRNS colour, else opaque.
    std::uint32_t Alpha(std::uint32_t i) const {
        const std::uint32_t full = bit_depth == 16 ? 1 : 257;  // 8-bit alpha v is v * 257
        switch (color_type) {
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                return Sample(i, 2, 1) * full;
            case PNG_COLOR_TYPE_RGB_ALPHA:
                return Sample(i, 4, 3) * full;
            case PNG_COLOR_TYPE_PALETTE: {
                const std::uint32_t index = Sample(i, 1, 0);
                return trans_alpha != nullptr && index < static_cast<std::uint32_t>(trans_count)
                           ? trans_alpha[index] * 257u
                           : 65535u;
            }
            case PNG_COLOR_TYPE_GRAY:
                return trans_color != nullptr && Sample(i, 1, 0) == trans_color->gray ? 0 : 65535;
            case PNG_COLOR_TYPE_RGB:
                return trans_color != nullptr && Sample(i, 3, 0) == trans_color->red &&
                               Sample(i, 3, 1) == trans_color->green &&
                               Sample(i, 3, 2) == trans_color->blue
                           ? 0
                           : 65535;
            default:
                return 65535;
        }
    }
};

namespace {

using Decoder = LayerPng::Decoder;

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* d = static_cast<Decoder*>(png_get_error_ptr(png));
    if (d->reason[0] == '\0') std::snprintf(d->reason, sizeof d->reason, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // a damaged ancillary chunk is skipped

// Every read is checked: an error says the system's reason, a short file says so.
void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* d = static_cast<Decoder*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, d->file) == length) return;
    std::snprintf(d->reason, sizeof d->reason, "%s",
                  std::ferror(d->file) != 0 ? std::strerror(errno) : "the file ends early");
    png_error(png, d->reason);
}

// Adam7's passes as (first column, column step, first row, row step); a plain file is one pass
// over every pixel.
struct Pass {
    std::uint32_t x0, dx, y0, dy;
};
constexpr Pass kAdam7[7] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                            {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 1, 0, 1};

// Reads the passes' rows and writes the layer; longjmps out on a damaged file.
void DecodeRows(Decoder& d, World& layer) {
    const std::uint32_t last_needed = d.file_y.back();
    const Pass* passes = d.interlaced ? kAdam7 : &kWhole;
    const int pass_count = d.interlaced ? 7 : 1;
    for (int p = 0; p < pass_count; ++p) {
        const Pass& pass = passes[p];
        if (d.width <= pass.x0 || d.height <= pass.y0) continue;  // libpng skips empty passes
        for (std::uint32_t y = pass.y0; y < d.height; y += pass.dy) {
            // A plain file needs no row after the last one the layer samples.
            if (!d.interlaced && y > last_needed) return;
            png_read_row(d.png, d.row.data(), nullptr);
            const auto first = std::lower_bound(d.file_y.begin(), d.file_y.end(), y);
            const auto end = std::upper_bound(first, d.file_y.end(), y);
            if (first == end) continue;
            for (std::size_t x = 0; x < d.file_x.size(); ++x) {
                const std::uint32_t fx = d.file_x[x];
                if (fx < pass.x0 || (fx - pass.x0) % pass.dx != 0) continue;
                const std::uint32_t a = d.Alpha((fx - pass.x0) / pass.dx);
                for (auto t = first; t != end; ++t) {
                    SetLayerAlpha(layer, static_cast<std::int32_t>(x),
                                  static_cast<std::int32_t>(t - d.file_y.begin()), a);
                }
            }
        }
    }
}

std::string Why(const Decoder& d, const char* fallback) {
    return "cannot read " + Quoted(d.path) + ": " + (d.reason[0] != '\0' ? d.reason : fallback);
}

}  // namespace

LayerPng::LayerPng() = default;
LayerPng::~LayerPng() = default;

bool LayerPng::Open(const std::string& path, std::string* error) {
    path_ = path;
    decoder_ = std::make_unique<Decoder>();
    Decoder& d = *decoder_;
    d.path = path;
    d.file = std::fopen(path.c_str(), "rb");
    struct stat st {};
    if (d.file == nullptr || fstat(fileno(d.file), &st) != 0) {
        *error = "cannot read " + Quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = "cannot read " + Quoted(path) + ": it is a directory";
        return false;
    }
    png_byte signature[8] = {};
    const std::size_t got = std::fread(signature, 1, sizeof signature, d.file);
    if (got != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
        *error = "cannot read " + Quoted(path) + ": " +
                 (std::ferror(d.file) != 0 ? std::strerror(errno) : "it is not a PNG file");
        return false;
    }
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning);
    d.info = d.png != nullptr ? png_create_info_struct(d.png) : nullptr;
    if (d.info == nullptr) {
        *error = "cannot read " + Quoted(path) + ": cannot start the PNG decoder";
        return false;
    }
    if (setjmp(png_jmpbuf(d.png)) != 0) {
        *error = Why(d, "the PNG header is damaged");
        return false;
    }
    png_set_read_fn(d.png, &d, ReadBytes);
    png_set_sig_bytes(d.png, sizeof signature);
    // The size is judged below, by the layer's limits, with a message that says them.
    png_set_user_limits(d.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(d.png, d.info);
    int interlace = 0;
    png_get_IHDR(d.png, d.info, &d.width, &d.height, &d.bit_depth, &d.color_type, &interlace,
                 nullptr, nullptr);
    d.interlaced = interlace == PNG_INTERLACE_ADAM7;
    if (d.width > kMaxLayerPngSide || d.height > kMaxLayerPngSide ||
        static_cast<std::uint64_t>(d.width) * d.height > kMaxLayerPngPixels) {
        *error = "cannot read " + Quoted(path) + ": it is " + std::to_string(d.width) + "x" +
                 std::to_string(d.height) +
                 " pixels; a layer PNG may have at most 65535 a side and 2^30 in all";
        return false;
    }
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0) {
        png_get_tRNS(d.png, d.info, &d.trans_alpha, &d.trans_count, &d.trans_color);
        if (d.color_type == PNG_COLOR_TYPE_PALETTE)
            d.trans_color = nullptr;
        else
            d.trans_alpha = nullptr;
    }
    return true;
}

bool LayerPng::Fill(World& layer, std::string* error) {
    if ((decoder_ == nullptr || decoder_->used) && !Open(path_, error)) return false;
    Decoder& d = *decoder_;
    d.used = true;
    // The tables and the row are made before the jump point; decoding changes only what they
    // hold.
    d.row.assign(png_get_rowbytes(d.png, d.info), 0);
    d.file_x.resize(static_cast<std::size_t>(layer.width));
    d.file_y.resize(static_cast<std::size_t>(layer.height));
    for (std::size_t x = 0; x < d.file_x.size(); ++x) {
        d.file_x[x] = static_cast<std::uint32_t>(x * d.width / d.file_x.size());
    }
    for (std::size_t y = 0; y < d.file_y.size(); ++y) {
        d.file_y[y] = static_cast<std::uint32_t>(y * d.height / d.file_y.size());
    }
    if (d.file_x.empty() || d.file_y.empty()) return true;
    if (setjmp(png_jmpbuf(d.png)) != 0) {
        *error = Why(d, "the PNG data is damaged");
        return false;
    }
    DecodeRows(d, layer);
    return true;
}

}  // namespace zv::tools
