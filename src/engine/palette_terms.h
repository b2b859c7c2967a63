// The palettes' terms that depend only on the context's Cycle Steps and Cycle Offset, made once
// when the context is built instead of once per sample. A palette uses them only while the
// context still holds the very values they were made from (compared bit for bit), so a context
// changed or filled by hand gets the terms computed afresh, with the same result.
#pragma once

#include <cstdint>

namespace zv {

struct PaletteTerms {
    bool made = false;
    double cycle_steps = 0;  // the values they were made from
    double cycle_offset = 0;
    std::uint32_t gradient_offset = 0;  // Lightness Gradient: the offset in counts
    std::uint32_t wheel_offset = 0;     // Hue Wheel and Grayscale: the offset in counts
    std::uint32_t modulus = 1;          // Hue Wheel and Grayscale: Cycle Steps rounded
    std::uint32_t apple_offset = 0;     // Apple ][: the offset in table entries
    std::uint32_t whole_offset = 0;     // Black And White: the offset as a whole count
};

PaletteTerms MakePaletteTerms(double cycle_steps, double cycle_offset);

}  // namespace zv
