// The English texts of every entry, keyed "$$$/KZ/Zelvane/LStr/NNNN=". Tokens such as "#{cr}",
// "#{copy}", "#{rsquo}", "{{*CopyYear*}}" and "^^" pass through unchanged: the host expands them.
// Popup items are separated by "|".
#include "params/string_table.h"

namespace zv {
namespace {

#define ZV_KEY "$$$/KZ/Zelvane/LStr/"

// Entry 0000 is a format: the host's sprintf fills the two %ld with the major and minor version.
// clang-format off
constexpr StringTableEntry kEntries[kStringTableCount] = {
    {ZV_KEY "0000=Zelvane v%ld.%ld#{cr}"
            "Renders the Mandelbrot set and its Julia sets as escape-time images.#{cr}"
            "Copyright #{copy} {{*CopyYear*}} the Zelvane authors.", 0, 0, 0},
    {ZV_KEY "0001=", 0, 0, 0},
    {ZV_KEY "0002=Mandelbrot", 0, 0, 0},
    {ZV_KEY "0003=Julia", 0, 0, 0},
    {ZV_KEY "0004=Set Choice", 0, 0, 0},
    {ZV_KEY "0005=Mandelbrot|Mandelbrot Inverse|Mandelbrot over Julia|"
            "Mandelbrot Inverse over Julia|Julia|Julia Inverse", 0, 0, 0},
    {ZV_KEY "0006=X (Real)", 0, 0, 0},
    {ZV_KEY "0007=Y (Imaginary)", 0, 0, 0},
    {ZV_KEY "0008=Magnification", 0, 0, 0},
    {ZV_KEY "0009=Escape Limit", 0, 0, 0},
    {ZV_KEY "0010=Color", 0, 0, 0},
    {ZV_KEY "0011=Overlay", 0, 0, 0},
    {ZV_KEY "0012=Show Overlay", 0, 0, 0},
    {ZV_KEY "0013=Transparency", 0, 0, 0},
    {ZV_KEY "0014=Transparent", 0, 0, 0},
    {ZV_KEY "0015=Palette", 0, 0, 0},
    {ZV_KEY "0016=Lightness Gradient|Hue Wheel|Black And White|Solid Color|Escape Angle|"
            "Grayscale|Apple ][", 0, 0, 0},
    {ZV_KEY "0017=Hue", 0, 0, 0},
    {ZV_KEY "0018=Cycle Steps", 0, 0, 0},
    {ZV_KEY "0019=Cycle Offset", 0, 0, 0},
    {ZV_KEY "0020=Edge Highlight (Force LQ)", 0, 0, 0},
    {ZV_KEY "0021=Highlight Edges", 0, 0, 0},
    {ZV_KEY "0022=High Quality Settings", 0, 0, 0},
    {ZV_KEY "0023=Oversample Method", 0, 0, 0},
    {ZV_KEY "0024=Edge Detect-Fast-May miss pixels|Brute Force-Slow-Every pixel", 0, 0, 0},
    {ZV_KEY "0025=Oversample Factor", 0, 0, 0},
    {ZV_KEY "0026=Copyright #{copy} {{*CopyYear*}} the Zelvane authors. All rights reserved.",
     0, 0, 0},
    {ZV_KEY "0027=", 0, 0, 0},
    {ZV_KEY "0028=Tried to create undefined stream type", 0, 0, 0},
    {ZV_KEY "0029=Couldn#{rsquo}t load App suite.", 0, 0, 0},
    {ZV_KEY "0030=Couldn#{rsquo}t release App suite.", 0, 0, 0},
    {ZV_KEY "0031=Couldn#{rsquo}t load Helper suite.", 0, 0, 0},
    {ZV_KEY "0032=Couldn#{rsquo}t release Helper suite.", 0, 0, 0},
    {ZV_KEY "0033=Post-inversion offset", 0, 0, 0},
    {ZV_KEY "0034=Equation", 0, 0, 0},
    {ZV_KEY "0035=z = z^^2 + c|z = z^^3 + c|z = z^^5 + c|z = z^^7 + c", 0, 0, 0},
    {nullptr, ~std::uint64_t{0}, ~std::uint64_t{0}, 0},  // terminator
};
// clang-format on

#undef ZV_KEY

}  // namespace

const StringTableDescriptor kStringTableDescriptor = {"VEXO_Zelvane", kStringTableCount, kEntries,
                                                      0};

}  // namespace zv
