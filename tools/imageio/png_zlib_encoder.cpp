// A PNG file is a signature and chunks (length, type, data, CRC-32 of type and data); the image
// is one zlib stream of rows, each led by its filter byte, cut into IDAT chunks. Here that
// stream is made of bands of rows (png_compression.h), each a raw deflate stream of its own
// from an empty window, ended by a full flush (the last band by the end of the stream): the
// zlib header, the bands in order, and the Adler-32 of all the rows, combined from the bands'
// own, read as one stream. zlib makes every deflate stream and checksum; this file lays out
// the bytes and hands the bands to threads.
#include "imageio/png_zlib_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "imageio/png_compression.h"
#include "imageio/png_writer.h"
#include "imageio/task_threads.h"

namespace zv::tools {
namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// What deflate is given to write into at each call. The same in every band on every thread, so
// that deflate is called the same way everywhere: a flush that does not fit its room is called
// again, and zlib then marks the flush a second time.
constexpr std::size_t kDeflateRoom = std::size_t{1} << 16;
// Bands handed to the threads and not yet written, per thread: a frame's bands go out while
// earlier ones compress, and what waits to be written (its compressed bytes, and the rows
// copied when they came without memory kept for them) stays bounded.
constexpr std::size_t kBandsAheadPerThread = 4;
constexpr int kMostThreads = 64;
constexpr char kOutOfMemory[] = "out of memory while compressing the PNG image";

void SetBe32(unsigned char* out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<unsigned char>(v >> (24 - 8 * k));
}

bool PutChunk(const PngByteSink& write, const char (&type)[5], const unsigned char* data,
              std::size_t length, std::string* error) {
    std::array<unsigned char, 8> head{};
    SetBe32(head.data(), static_cast<std::uint32_t>(length));
    for (int k = 0; k < 4; ++k) head[4 + k] = static_cast<unsigned char>(type[k]);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, head.data() + 4, 4);
    if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
    std::array<unsigned char, 4> tail{};
    SetBe32(tail.data(), static_cast<std::uint32_t>(crc));
    return write(head.data(), head.size(), error) && (length == 0 || write(data, length, error)) &&
           write(tail.data(), tail.size(), error);
}

// The two bytes that open a zlib stream, as zlib's own deflate writes them for these settings:
// deflate with a 32 KiB window, the class of the level (0 fastest to 3 smallest) and the check
// bits that make the pair a multiple of 31.
std::array<unsigned char, 2> ZlibHeader(int level, int strategy) {
    const unsigned level_class = strategy >= Z_HUFFMAN_ONLY || level < 2 ? 0
                                 : level < 6                             ? 1
                                 : level == 6                            ? 2
                                                                         : 3;
    unsigned header = (Z_DEFLATED + ((MAX_WBITS - 8) << 4)) << 8 | level_class << 6;
    header += 31 - header % 31;
    return {static_cast<unsigned char>(header >> 8), static_cast<unsigned char>(header & 0xFF)};
}

// The Adler-32 of a followed by b, from theirs and b's length. zlib's combination uses the
// length modulo 65521 only, which fits its z_off_t on every system (32 bits on Windows).
uLong CombineAdler(uLong a, uLong b, std::size_t b_length) {
    return adler32_combine(a, b, static_cast<z_off_t>(b_length % 65521));
}

// The file around the image's stream: the signature, the header and the zlib header first,
// the stream cut into IDAT chunks of the settings' size (the last shorter), the Adler-32 of the
// rows and the end chunk last. Used by one thread at a time.
class PngLayout {
public:
    PngLayout(const PngCompression& settings, PngByteSink write)
        : settings_(settings), write_(std::move(write)) {}

    bool Begin(const ImageShape& shape, std::string* error) {
        std::array<unsigned char, 13> header{};
        SetBe32(header.data(), static_cast<std::uint32_t>(shape.width));
        SetBe32(header.data() + 4, static_cast<std::uint32_t>(shape.height));
        header[8] = shape.deep ? 16 : 8;  // bits per sample
        header[9] = 6;                    // colour type: RGB with alpha
        // Bytes 10 to 12, compression, filter method and interlace, stay 0: the only compression
        // and filter methods, and no interlace.
        const auto zlib = ZlibHeader(settings_.level, settings_.strategy);
        return write_(kSignature.data(), kSignature.size(), error) &&
               PutChunk(write_, "IHDR", header.data(), header.size(), error) &&
               Add(zlib.data(), zlib.size(), error);
    }

    // The stream's next bytes.
    bool Add(const unsigned char* data, std::size_t size, std::string* error) {
        const std::size_t chunk_bytes = settings_.idat_bytes;
        if (chunk_.empty()) chunk_.resize(chunk_bytes);
        while (size > 0) {
            const std::size_t take = std::min(size, chunk_bytes - used_);
            std::memcpy(chunk_.data() + used_, data, take);
            used_ += take;
            data += take;
            size -= take;
            if (used_ == chunk_bytes && !PutIdat(error)) return false;
        }
        return true;
    }

    // A band's rows went into the bytes added: their checksum and length.
    void Count(uLong adler, std::size_t length) { adler_ = CombineAdler(adler_, adler, length); }

    bool End(std::string* error) {
        std::array<unsigned char, 4> check{};
        SetBe32(check.data(), static_cast<std::uint32_t>(adler_));
        return Add(check.data(), check.size(), error) && (used_ == 0 || PutIdat(error)) &&
               PutChunk(write_, "IEND", nullptr, 0, error);
    }

private:
    bool PutIdat(std::string* error) {
        const std::size_t length = used_;
        used_ = 0;
        return PutChunk(write_, "IDAT", chunk_.data(), length, error);
    }

    const PngCompression settings_;
    PngByteSink write_;
    std::vector<unsigned char> chunk_;  // the IDAT chunk being filled, once there is one
    std::size_t used_ = 0;
    uLong adler_ = adler32(0L, Z_NULL, 0);
};

// Where deflate's bytes go: false with a reason in *error stops the band.
using BandOutput = std::function<bool(const unsigned char*, std::size_t, std::string*)>;

// One band's raw deflate stream, from an empty window: the rows one call each, then the full
// flush or, for the last band, the end of the stream. The calls are the same whichever thread
// makes them, so the bytes are too. The state is made for each band: a state used before keeps
// bytes of the earlier band beyond the end of the window, which the match search may read.
class BandStream {
public:
    BandStream() = default;
    BandStream(const BandStream&) = delete;
    BandStream& operator=(const BandStream&) = delete;
    ~BandStream() { Close(); }

    // False when zlib has no memory for it.
    bool Open(const PngCompression& settings) {
        Close();
        stream_ = z_stream{};
        open_ = deflateInit2(&stream_, settings.level, Z_DEFLATED, -MAX_WBITS, 8,
                             settings.strategy) == Z_OK;
        adler_ = adler32(0L, Z_NULL, 0);
        length_ = 0;
        if (open_ && room_.empty()) room_.resize(kDeflateRoom);
        return open_;
    }

    // A row with its filter byte. *zlib_failed tells zlib's failure from the output's.
    bool Row(const unsigned char* row, std::size_t size, const BandOutput& out, bool* zlib_failed,
             std::string* error) {
        adler_ = adler32(adler_, row, static_cast<uInt>(size));
        length_ += size;
        return Deflate(row, size, Z_NO_FLUSH, out, zlib_failed, error);
    }

    // The end of the band; the state is given back.
    bool Finish(bool last, const BandOutput& out, bool* zlib_failed, std::string* error) {
        const bool ok =
            Deflate(nullptr, 0, last ? Z_FINISH : Z_FULL_FLUSH, out, zlib_failed, error);
        Close();
        return ok;
    }

    uLong Adler() const { return adler_; }
    std::size_t Length() const { return length_; }

private:
    bool Deflate(const unsigned char* in, std::size_t length, int flush, const BandOutput& out,
                 bool* zlib_failed, std::string* error) {
        stream_.next_in = const_cast<Bytef*>(in);  // zlib's interface predates const
        stream_.avail_in = static_cast<uInt>(length);
        for (;;) {
            stream_.next_out = room_.data();
            stream_.avail_out = static_cast<uInt>(room_.size());
            const int status = deflate(&stream_, flush);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                *zlib_failed = true;
                return false;
            }
            const std::size_t made = room_.size() - stream_.avail_out;
            if (made > 0 && !out(room_.data(), made, error)) return false;
            if (status == Z_STREAM_END) return true;
            // Short of the end, deflate is done with the input once it leaves room to spare.
            if (flush != Z_FINISH && stream_.avail_in == 0 && stream_.avail_out != 0) return true;
        }
    }

    void Close() {
        if (open_) deflateEnd(&stream_);
        open_ = false;
    }

    z_stream stream_{};
    bool open_ = false;
    uLong adler_ = 0;
    std::size_t length_ = 0;
    std::vector<unsigned char> room_;
};

// Each of the eight bytes of a less those of b, modulo 256: no borrow crosses a byte, since
// every byte of the left operand has its top bit set and none of the right one has.
std::uint64_t SubtractBytes(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kTop = 0x8080808080808080ull;
    return ((a | kTop) - (b & ~kTop)) ^ ((a ^ ~b) & kTop);
}

// PNG's Sub filter over a row of samples in place: each byte less the byte pixel_bytes before
// it, the first pixel as it is. From the end backwards, eight bytes a step, so that every byte
// read is still the sample; this runs over every byte of every page frame.
void SubtractLeft(unsigned char* samples, std::size_t size, std::size_t pixel_bytes) {
    std::size_t end = size;  // the bytes from here on are filtered
    for (; end >= pixel_bytes + 8; end -= 8) {
        std::uint64_t here, left;
        std::memcpy(&here, samples + end - 8, 8);
        std::memcpy(&left, samples + end - 8 - pixel_bytes, 8);
        here = SubtractBytes(here, left);
        std::memcpy(samples + end - 8, &here, 8);
    }
    for (; end > pixel_bytes; --end) {
        samples[end - 1] =
            static_cast<unsigned char>(samples[end - 1] - samples[end - 1 - pixel_bytes]);
    }
}

// Row y as its filter byte and its filtered RGBA samples into `out`, which holds the filter
// byte and a row.
void PngRow(const ImageRows& rows, std::int32_t y, PngFilter filter, unsigned char* out) {
    *out = static_cast<unsigned char>(filter);
    PngSamples(rows, y, out + 1);
    if (filter == PngFilter::Sub) SubtractLeft(out + 1, rows.RowBytes(), rows.deep ? 8 : 4);
}

// What every way of compressing shares: the settings, the shape checked, the layout, the bands.
class PngRowsBase : public RowWriter {
public:
    PngRowsBase(const PngCompression& settings, const PngBandPlan& plan, const ImageShape& shape,
                PngByteSink write)
        : RowWriter(shape),
          settings_(settings),
          plan_(plan),
          layout_(settings, std::move(write)),
          row_bytes_(1 + shape.RowBytes()) {}

    // The signature and the header. False with a one-line reason.
    bool Start(std::string* error) {
        const ImageShape& shape = Shape();
        if (shape.width <= 0 || shape.height <= 0) {
            *error = "a PNG image needs a width and a height of at least 1";
            return false;
        }
        // Each row goes to zlib in one piece, so its length must fit zlib's 32-bit counts.
        if (row_bytes_ > 0xFFFFFFFFu) {
            *error = "the image is too wide for the PNG encoder";
            return false;
        }
        return layout_.Begin(shape, error);
    }

protected:
    // The image's row where band k ends, and whether it is the last band.
    std::int32_t BandEnd(std::int32_t band) const { return plan_.Top(band + 1); }
    bool LastBand(std::int32_t band) const { return band + 1 >= plan_.count; }

    // zlib's own failure, or the output's with its reason already in *error.
    static bool Failed(bool zlib_failed, std::string* error) {
        if (zlib_failed) *error = "PNG compression failed";
        return false;
    }

    const PngCompression settings_;
    const PngBandPlan plan_;
    PngLayout layout_;
    const std::size_t row_bytes_;  // with the filter byte
};

// On the caller's thread: each row compressed as it comes, the file written as it fills.
class StreamedPngRows final : public PngRowsBase {
public:
    using PngRowsBase::PngRowsBase;

private:
    bool Put(const ImageRows& rows, std::shared_ptr<const void>, std::string* error) override {
        if (row_.empty()) row_.resize(row_bytes_);
        const BandOutput out = [this](const unsigned char* data, std::size_t size,
                                      std::string* why) { return layout_.Add(data, size, why); };
        bool zlib_failed = false;
        for (std::int32_t y = 0; y < rows.height; ++y, ++next_) {
            if (next_ == plan_.Top(band_) && !stream_.Open(settings_)) return Failed(true, error);
            PngRow(rows, y, settings_.filter, row_.data());
            if (!stream_.Row(row_.data(), row_.size(), out, &zlib_failed, error)) {
                return Failed(zlib_failed, error);
            }
            if (next_ + 1 < BandEnd(band_)) continue;
            if (!stream_.Finish(LastBand(band_), out, &zlib_failed, error)) {
                return Failed(zlib_failed, error);
            }
            layout_.Count(stream_.Adler(), stream_.Length());
            ++band_;
        }
        return true;
    }

    bool End(std::string* error) override { return layout_.End(error); }

    BandStream stream_;               // the band's
    std::vector<unsigned char> row_;  // the filter byte and one row of samples
    std::int32_t next_ = 0;           // the image's next row
    std::int32_t band_ = 0;           // the band it goes into
};

// A band of rows on its way to the file: its rows as they were given, then its compressed bytes.
struct Band {
    struct Rows {
        ImageRows rows;
        std::shared_ptr<const void> keep;
    };
    std::vector<Rows> parts;
    std::int32_t rows = 0;
    bool last = false;
    // Made by the thread that compresses it.
    std::vector<unsigned char> compressed;
    uLong adler = 0;
    std::size_t length = 0;
    bool ok = false;
    std::string error;
    bool done = false;  // under the writer's lock
};

// On the writer's threads: each band compressed as soon as its rows are in, while the caller
// goes on, and written by the thread that finds it next in the file's order.
class ThreadedPngRows final : public PngRowsBase {
public:
    ThreadedPngRows(const PngCompression& settings, const PngBandPlan& plan,
                    const ImageShape& shape, int threads, PngByteSink write)
        : PngRowsBase(settings, plan, shape, std::move(write)),
          threads_(threads),
          most_ahead_(kBandsAheadPerThread * static_cast<std::size_t>(threads)) {}
    ~ThreadedPngRows() override { GiveUp(); }

    // The threads. False with a one-line reason.
    bool StartThreads(std::string* error) { return pool_.Start(threads_, error); }

private:
    bool Put(const ImageRows& given, std::shared_ptr<const void> keep,
             std::string* error) override {
        ImageRows rows = given;
        if (keep == nullptr && rows.height > 0) {
            // Read only until the call returns: copied, to be compressed later.
            auto copy = std::make_shared<std::vector<unsigned char>>(
                rows.RowBytes() * static_cast<std::size_t>(rows.height));
            for (std::int32_t y = 0; y < rows.height; ++y) {
                std::memcpy(copy->data() + rows.RowBytes() * static_cast<std::size_t>(y),
                            given.Row(y), rows.RowBytes());
            }
            rows.top = copy->data();
            rows.stride = static_cast<std::ptrdiff_t>(rows.RowBytes());
            keep = std::move(copy);
        }
        for (std::int32_t y = 0; y < rows.height;) {
            if (filling_ == nullptr) {
                filling_ = std::make_unique<Band>();
                filling_->last = LastBand(band_);
            }
            ImageRows part = rows;
            part.top = rows.Row(y);
            part.height = std::min(BandEnd(band_) - next_, rows.height - y);
            filling_->parts.push_back(Band::Rows{part, keep});
            filling_->rows += part.height;
            next_ += part.height;
            y += part.height;
            if (next_ == BandEnd(band_)) {
                ++band_;
                if (!Submit(std::move(filling_), error)) return false;
            }
        }
        return true;
    }

    bool End(std::string* error) override {
        pool_.Close();  // every band is handed out: a thread with none left ends
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return failed_ || (ahead_.empty() && !writing_); });
            if (failed_) {
                *error = error_;
                return false;
            }
        }
        pool_.Stop();
        return layout_.End(error);
    }

    void GiveUp() override {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!failed_) error_ = "the PNG file was given up";
            failed_ = true;
        }
        pool_.Stop();  // bands not begun are dropped; those running end
    }

    // Waits while too many bands are ahead of the file, then hands the band to a thread.
    bool Submit(std::unique_ptr<Band> band, std::string* error) {
        Band* b = band.get();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return failed_ || ahead_.size() < most_ahead_; });
            if (failed_) {
                *error = error_;
                return false;
            }
            ahead_.push_back(std::move(band));
        }
        pool_.Run([this, b] {
            Compress(b);
            Compressed(b);
        });
        return true;
    }

    // On a thread: the band's rows into its compressed bytes, and its rows' memory let go.
    void Compress(Band* band) const {
        try {
            std::vector<unsigned char> row(row_bytes_);
            const BandOutput out = [band](const unsigned char* data, std::size_t size,
                                          std::string*) {
                band->compressed.insert(band->compressed.end(), data, data + size);
                return true;
            };
            BandStream stream;
            bool zlib_failed = !stream.Open(settings_);
            band->ok = !zlib_failed;
            for (const Band::Rows& part : band->parts) {
                for (std::int32_t y = 0; band->ok && y < part.rows.height; ++y) {
                    PngRow(part.rows, y, settings_.filter, row.data());
                    band->ok = stream.Row(row.data(), row.size(), out, &zlib_failed, &band->error);
                }
            }
            band->ok = band->ok && stream.Finish(band->last, out, &zlib_failed, &band->error);
            if (!band->ok) Failed(zlib_failed, &band->error);
            band->adler = stream.Adler();
            band->length = stream.Length();
        } catch (const std::bad_alloc&) {
            band->ok = false;
            band->error = kOutOfMemory;
        }
        band->parts.clear();
    }

    // On a thread, the band compressed: unless another thread is writing, this one writes every
    // band at the front of the file's order that is done, the lock let go around each write.
    void Compressed(Band* band) {
        std::unique_lock<std::mutex> lock(mutex_);
        band->done = true;
        if (writing_) return;  // that thread finds this band when it gets to it
        writing_ = true;
        while (!failed_ && !ahead_.empty() && ahead_.front()->done) {
            const std::unique_ptr<Band> front = std::move(ahead_.front());
            ahead_.pop_front();
            lock.unlock();
            std::string why = front->error;
            const bool written = front->ok && Write(*front, &why);
            lock.lock();
            if (!written && !failed_) {
                failed_ = true;
                error_ = why;
            }
            changed_.notify_all();
        }
        writing_ = false;
        changed_.notify_all();
    }

    bool Write(const Band& band, std::string* error) {
        layout_.Count(band.adler, band.length);
        return layout_.Add(band.compressed.data(), band.compressed.size(), error);
    }

    const int threads_;
    const std::size_t most_ahead_;   // bands handed out and not yet written, at most
    std::unique_ptr<Band> filling_;  // the band whose rows are coming in
    std::int32_t next_ = 0;          // the image's next row
    std::int32_t band_ = 0;          // the band it goes into
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Band>> ahead_;  // handed out, not yet written, in the file's order
    bool writing_ = false;                     // a thread is writing bands
    bool failed_ = false;
    std::string error_;  // once failed_
    TaskThreads pool_;   // last, so that it is stopped before the bands go
};

}  // namespace

int PngThreads() {
    if (const char* text = std::getenv("ZELVANE_PNG_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1 && n <= kMostThreads) return static_cast<int>(n);
    }
    int cores = 0;
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
    if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kPngDefaultThreads);
}

std::unique_ptr<RowWriter> StartPngWithZlib(const ImageShape& shape, const PngCompression& settings,
                                            int threads, PngByteSink write, std::string* error) {
    if (!PngCompressionValid(settings)) {
        *error = "the PNG encoder was given settings out of range";
        return nullptr;
    }
    threads = std::clamp(threads, 1, kMostThreads);
    const PngBandPlan plan = PlanPngBands(settings, shape, threads);
    // One band, or one thread: nothing to share out.
    if (threads > 1 && plan.count > 1) {
        auto png = std::make_unique<ThreadedPngRows>(settings, plan, shape, threads, write);
        std::string why;
        // Without its threads the same bytes come from the caller's thread.
        if (png->StartThreads(&why)) {
            if (!png->Start(error)) return nullptr;
            return png;
        }
    }
    auto png = std::make_unique<StreamedPngRows>(settings, plan, shape, std::move(write));
    if (!png->Start(error)) return nullptr;
    return png;
}

bool EncodePngWithZlib(const ImageRows& rows, const PngCompression& settings, int threads,
                       const PngByteSink& write, std::string* error) {
    const auto png = StartPngWithZlib(ImageShape(rows), settings, threads, write, error);
    // The rows outlive the writer, which is finished before this returns: a pointer to them that
    // owns nothing lets the threads read them where they lie.
    const std::shared_ptr<const void> rows_stay(std::shared_ptr<const void>(), rows.top);
    return png != nullptr && png->Append(rows, rows_stay, error) && png->Finish(error);
}

}  // namespace zv::tools
