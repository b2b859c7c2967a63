// PNG encoding of rendered frames: every zlib level, strategy and row filter worth comparing,
// on frames that the `zelvane` command renders first (plain, deep zoom, 16-bit, transparent,
// 3840 x 2160 Brute Force 8), and the one encoder of the builds on 1 to 15 threads (wall time):
// with the files' settings (`Png/build/`) and with those of the view's page (`Png/page/`). The
// time column is one encoding into memory; counters: `bytes`, the file's size, and
// `size_ratio`, that size over the size libpng's defaults give (level 6, every filter tried on
// every row).
//
// The frames are rendered into a temporary directory removed at the end, or, with
// ZELVANE_PNG_BENCH_FRAMES=DIR, into DIR and kept there for the next run (a frame already there
// is not rendered again). Compare settings with --benchmark_repetitions and
// --benchmark_enable_random_interleaving=true: the machine's speed drifts between minutes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "imageio/image_buffer.h"
#include "imageio/png_compression.h"
#include "imageio/png_writer.h"
#include "imageio/png_zlib_encoder.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using tools::ArgbImage;
using tools::ImageRows;

// The README's zoom: 250 frames of 1280 x 720 towards a point of the seahorse valley.
const std::vector<std::string> kZoom = {"animate",  "--quiet",
                                        "--size",   "1280x720",
                                        "--frames", "250",
                                        "--param",  "mandel_x=-0.743643887",
                                        "--param",  "mandel_y=0.131825904",
                                        "--key",    "0:mandel_magnification=0",
                                        "--key",    "249:mandel_magnification=16"};

struct FrameSpec {
    const char* name;
    std::int32_t width, height;
    bool deep;
    std::vector<std::string> args;  // the command's arguments before the output file
    int zoom_frame;                 // -1: `render -o FILE`; else the frame of the zoom
};

std::vector<std::string> Zoom(int frame) {
    std::vector<std::string> a = kZoom;
    a.push_back("--frame-range");
    a.push_back(std::to_string(frame) + "-" + std::to_string(frame));
    return a;
}

const std::vector<FrameSpec>& Specs() {
    static const std::vector<FrameSpec> specs = {
        {"default_1920x1080", 1920, 1080, false, {"render", "--quiet"}, -1},
        {"default_16bit", 1920, 1080, true, {"render", "--quiet", "--depth", "16"}, -1},
        {"transparent_inside",
         1920,
         1080,
         false,
         {"render", "--quiet", "--param", "transparency=1"},
         -1},
        {"zoom_frame0", 1280, 720, false, Zoom(0), 0},
        {"zoom_frame125", 1280, 720, false, Zoom(125), 125},
        {"zoom_frame200", 1280, 720, false, Zoom(200), 200},
        {"zoom_frame249", 1280, 720, false, Zoom(249), 249},
        // Oversampling smooths the bands into gradients, where row filters pay.
        {"brute8_16bit_1920x1080",
         1920,
         1080,
         true,
         {"render", "--quiet", "--depth", "16", "--quality", "high", "--param",
          "oversample_method=2", "--param", "oversample_factor=8"},
         -1},
        {"brute8_3840x2160",
         3840,
         2160,
         false,
         {"render", "--quiet", "--size", "3840x2160", "--quality", "high", "--param",
          "oversample_method=2", "--param", "oversample_factor=8"},
         -1},
    };
    return specs;
}

bool Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ZELVANE_TOOL_PATH));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The command's summary line would land in the benchmark's table.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        execv(ZELVANE_TOOL_PATH, argv.data());
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The frame's .argb file in dir, rendered unless it is there, and read back.
bool LoadFrame(const FrameSpec& spec, const fs::path& dir, ArgbImage* image) {
    const fs::path file = dir / (std::string(spec.name) + ".argb");
    if (!fs::exists(file)) {
        std::vector<std::string> args = spec.args;
        args.push_back("-o");
        if (spec.zoom_frame < 0) {
            args.push_back(file.string());
        } else {
            // animate names its files by frame number; the one file is then renamed.
            args.push_back((dir / (std::string(spec.name) + "_%04d.argb")).string());
        }
        if (!Run(args)) return false;
        if (spec.zoom_frame >= 0) {
            char number[32];
            std::snprintf(number, sizeof number, "_%04d.argb", spec.zoom_frame);
            fs::rename(dir / (std::string(spec.name) + number), file);
        }
    }
    std::ifstream in(file, std::ios::binary);
    image->width = spec.width;
    image->height = spec.height;
    image->deep = spec.deep;
    image->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return image->bytes.size() ==
           static_cast<std::size_t>(spec.width) * spec.height * (spec.deep ? 8 : 4);
}

std::map<std::string, ArgbImage>& Loaded() {
    static std::map<std::string, ArgbImage> frames;
    return frames;
}

// One way of encoding: libpng with a zlib level and strategy and the filters it may choose
// from (one filter: that one on every row; several: libpng's choice per row).
struct Setting {
    std::string name;
    int level;
    int strategy;
    int filters;  // PNG_FILTER_* bits
};

void Collect(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}
void NoFlush(png_structp) {}

bool EncodeWith(const Setting& s, const ImageRows& rows, std::vector<unsigned char>* bytes) {
    bytes->clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<unsigned char> row(rows.RowBytes());
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, Collect, NoFlush);
    png_set_compression_level(png, s.level);
    png_set_compression_strategy(png, s.strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width),
                 static_cast<png_uint_32>(rows.height), rows.deep ? 16 : 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < rows.height; ++y) {
        tools::PngSamples(rows, y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// libpng's own defaults, the size every other is measured against.
const Setting kLibpngDefault{"libpng_default", Z_DEFAULT_COMPRESSION, Z_FILTERED, PNG_ALL_FILTERS};

std::map<std::string, std::size_t>& BaselineSizes() {
    static std::map<std::string, std::size_t> sizes;
    return sizes;
}

std::size_t BaselineSize(const std::string& frame) {
    auto& sizes = BaselineSizes();
    auto it = sizes.find(frame);
    if (it != sizes.end()) return it->second;
    std::vector<unsigned char> bytes;
    EncodeWith(kLibpngDefault, tools::RowsOf(Loaded().at(frame)), &bytes);
    return sizes[frame] = bytes.size();
}

void Report(benchmark::State& state, const std::string& frame, std::size_t bytes) {
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["size_ratio"] =
        static_cast<double>(bytes) / static_cast<double>(BaselineSize(frame));
    const ArgbImage& image = Loaded().at(frame);
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(image.width) * image.height * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate);
}

void EncodeSetting(benchmark::State& state, const Setting& s, const std::string& frame) {
    const ImageRows rows = tools::RowsOf(Loaded().at(frame));
    std::vector<unsigned char> bytes;
    bytes.reserve(rows.RowBytes() * static_cast<std::size_t>(rows.height));
    for (auto _ : state) {
        if (!EncodeWith(s, rows, &bytes)) state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    Report(state, frame, bytes.size());
}

// The encoder every build writes its files with (kPngFileCompression) or `zelvane view` its page's
// frames (kPngPageCompression), on `threads` threads, into memory.
void EncodeBuild(benchmark::State& state, const tools::PngCompression& settings, int threads,
                 const std::string& frame) {
    const ImageRows rows = tools::RowsOf(Loaded().at(frame));
    std::vector<unsigned char> bytes;
    bytes.reserve(rows.RowBytes() * static_cast<std::size_t>(rows.height));
    std::string error;
    for (auto _ : state) {
        bytes.clear();
        const bool ok = tools::EncodePngWithZlib(
            rows, settings, threads,
            [&bytes](const unsigned char* data, std::size_t size, std::string*) {
                bytes.insert(bytes.end(), data, data + size);
                return true;
            },
            &error);
        if (!ok) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(bytes.data());
    }
    Report(state, frame, bytes.size());
}

std::vector<Setting> Settings() {
    const std::pair<const char*, int> strategies[] = {
        {"default", Z_DEFAULT_STRATEGY}, {"filtered", Z_FILTERED}, {"rle", Z_RLE}};
    const std::pair<const char*, int> filters[] = {
        {"none", PNG_FILTER_NONE},
        {"sub", PNG_FILTER_SUB},
        {"up", PNG_FILTER_UP},
        {"paeth", PNG_FILTER_PAETH},
        {"adaptive_all", PNG_ALL_FILTERS},
        {"adaptive_sub_up_paeth", PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_PAETH},
        {"adaptive_up_paeth", PNG_FILTER_UP | PNG_FILTER_PAETH},
    };
    std::vector<Setting> settings;
    for (const int level : {1, 2, 3, 4, 5, 6, 9}) {
        for (const auto& [sname, strategy] : strategies) {
            for (const auto& [fname, mask] : filters) {
                settings.push_back({"level" + std::to_string(level) + "/" + sname + "/" + fname,
                                    level, strategy, mask});
            }
        }
    }
    return settings;
}

}  // namespace
}  // namespace zv

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const char* keep = std::getenv("ZELVANE_PNG_BENCH_FRAMES");
    const fs::path dir =
        keep != nullptr && *keep != '\0'
            ? fs::path(keep)
            : fs::temp_directory_path() / ("zelvane-png-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const zv::FrameSpec& spec : zv::Specs()) {
        zv::tools::ArgbImage image;
        if (!zv::LoadFrame(spec, dir, &image)) {
            std::fprintf(stderr, "png_bench: cannot render the frame %s into %s\n", spec.name,
                         dir.c_str());
            return 1;
        }
        zv::Loaded()[spec.name] = std::move(image);
    }
    if (keep == nullptr || *keep == '\0') fs::remove_all(dir);

    for (const zv::FrameSpec& spec : zv::Specs()) {
        const std::string frame = spec.name;
        for (const int threads : {1, 2, 4, 8, 15}) {
            benchmark::RegisterBenchmark(
                ("Png/build/threads:" + std::to_string(threads) + "/" + frame).c_str(),
                zv::EncodeBuild, zv::tools::kPngFileCompression, threads, frame)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        for (const int threads : {1, 2, 4, 8, 15}) {
            benchmark::RegisterBenchmark(
                ("Png/page/threads:" + std::to_string(threads) + "/" + frame).c_str(),
                zv::EncodeBuild, zv::tools::kPngPageCompression, threads, frame)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        for (const zv::Setting& s : zv::Settings()) {
            benchmark::RegisterBenchmark(("Png/" + s.name + "/" + frame).c_str(), zv::EncodeSetting,
                                         s, frame)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
