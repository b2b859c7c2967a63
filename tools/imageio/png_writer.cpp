// PNG streams into memory: zelvane view's frames through libpng, made fast; the files' stream
// through the zlib encoder (png_zlib_encoder.h).
#include "imageio/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <memory>
#include <utility>
#include <vector>

#include "imageio/png_zlib_encoder.h"

namespace zv::tools {
namespace {

// What libpng's callbacks reach: the memory the bytes go to, and where the reason goes when
// they cannot be written.
struct Sink {
    std::vector<unsigned char>* bytes;
    std::string* error;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    bool written = false;
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + length);
        written = true;
    } catch (...) {  // no exception may cross libpng's C frames
        *sink->error = "out of memory";
    }
    if (!written) {
        if (sink->error->empty()) *sink->error = "out of memory";
        png_error(png, "write failed");
    }
}

void NoFlush(png_structp) {}

// A PNG stream into the sink, its rows given in parts. libpng reports its errors by a longjmp
// back into the call that met them; each call sets its own jump point and makes no C++ object
// between it and the calls into libpng, so that a jump skips no destructor. Given up, the
// encoder is gone; what was written is unfinished.
class LibpngRows final : public RowWriter {
public:
    LibpngRows(const Sink& sink, std::string what, const ImageShape& shape)
        : RowWriter(shape), sink_(sink), what_(std::move(what)) {}
    ~LibpngRows() override { GiveUp(); }

    bool Start(std::string* error) {
        const ImageShape& shape = Shape();
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info_ = png_ != nullptr ? png_create_info_struct(png_) : nullptr;
        if (info_ == nullptr) {
            GiveUp();
            *error = "cannot start the PNG encoder";
            return false;
        }
        row_.resize(shape.RowBytes());
        Begin(error);
        if (setjmp(png_jmpbuf(png_)) != 0) {
            GiveUp();
            return Failed(error);
        }
        png_set_write_fn(png_, &sink_, WriteBytes, NoFlush);
        // One filter, zlib's fastest level and run-length matches: the same pixels in a larger
        // file made in less time, for a frame that goes to a browser on this machine.
        png_set_compression_level(png_, 1);
        png_set_compression_strategy(png_, Z_RLE);
        png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_IHDR(png_, info_, static_cast<png_uint_32>(shape.width),
                     static_cast<png_uint_32>(shape.height), shape.deep ? 16 : 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png_, info_);
        return true;
    }

private:
    bool Put(const ImageRows& rows, std::shared_ptr<const void>, std::string* error) override {
        Begin(error);
        if (setjmp(png_jmpbuf(png_)) != 0) return Failed(error);
        for (std::int32_t y = 0; y < rows.height; ++y) {
            PngSamples(rows, y, row_.data());
            png_write_row(png_, row_.data());
        }
        return true;
    }

    bool End(std::string* error) override {
        Begin(error);
        if (setjmp(png_jmpbuf(png_)) != 0) return Failed(error);
        png_write_end(png_, nullptr);
        GiveUp();  // finished: the encoder's memory goes
        return true;
    }

    void GiveUp() override {
        if (png_ != nullptr) png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr);
        png_ = nullptr;
        info_ = nullptr;
    }

    // The sink reports into the caller's *error; empty until something fails.
    void Begin(std::string* error) {
        sink_.error = error;
        error->clear();
    }
    bool Failed(std::string* error) const {
        if (error->empty()) *error = "PNG encoding of " + what_ + " failed";
        return false;
    }

    Sink sink_;
    std::string what_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::vector<unsigned char> row_;  // one row of samples, built for each row in turn
};

// The whole fast PNG stream into the sink. False with a reason; what was written is then
// unfinished.
bool Encode(const ImageRows& rows, const Sink& sink, const std::string& what) {
    LibpngRows png(sink, what, ImageShape(rows));
    return png.Start(sink.error) && png.Append(rows, sink.error) && png.Finish(sink.error);
}

}  // namespace

bool EncodePng(const ImageRows& rows, std::vector<unsigned char>* bytes, std::string* error,
               PngSpeed speed) {
    bytes->clear();
    if (speed == PngSpeed::Fast) return Encode(rows, Sink{bytes, error}, "a frame");
    // The files' stream, byte for byte.
    return EncodePngWithZlib(
        rows, kPngFileCompression, PngThreads(),
        [bytes](const unsigned char* data, std::size_t size, std::string*) {
            bytes->insert(bytes->end(), data, data + size);
            return true;
        },
        error);
}

}  // namespace zv::tools
