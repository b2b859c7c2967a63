// The palettes' terms that depend only on the context's Cycle Steps and Cycle Offset, made once
// when the context is built instead of once per sample.
#pragma once

#include <cstdint>

namespace zv {

struct PaletteTerms {
    std::uint32_t gradient_offset = 0;  // Lightness Gradient: the offset in counts
    std::uint32_t wheel_offset = 0;     // Hue Wheel and Grayscale: the offset in counts
    std::uint32_t modulus = 1;          // Hue Wheel and Grayscale: Cycle Steps rounded
    std::uint32_t apple_offset = 0;     // Apple ][: the offset in table entries
    std::uint32_t whole_offset = 0;     // Black And White: the offset as a whole count
};

// cycle_steps must be at least 1, as BuildRenderContext leaves it.
PaletteTerms MakePaletteTerms(double cycle_steps, double cycle_offset);

}  // namespace zv
