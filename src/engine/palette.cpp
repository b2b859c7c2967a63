// ApplyPalette and the palettes' tables; the rules themselves are in engine/palette_rules.h.
#include "engine/palette.h"

#include "engine/palette_rules.h"

namespace zv {

// Order matters: the Apple rule picks entry (offset + 13 + n) % 15, so with no offset count 0
// takes entry 13.
const std::array<Pixel16, 15> AppleColorTable = {{
    {0xFFFF, 0x7FFF, 0x7FFF, 0x7FFF},
    {0xFFFF, 0x3FFF, 0x7FFF, 0x7FFF},
    {0xFFFF, 0xFFFF, 0x3FFF, 0xFFFF},
    {0xFFFF, 0x3FFF, 0x0000, 0xFFFF},
    {0xFFFF, 0xBFFF, 0x0000, 0x3FFF},
    {0xFFFF, 0xFFFF, 0xFFFE, 0xFFFF},
    {0xFFFF, 0x7FFF, 0xBFFF, 0xBFFF},
    {0xFFFF, 0xBFFF, 0xFFFF, 0x3FFF},
    {0xFFFF, 0x3FFF, 0xFFFF, 0x0000},
    {0xFFFF, 0xFFFF, 0x7FFF, 0x7FFF},
    {0xFFFF, 0x7FFF, 0x7FFF, 0x7FFE},
    {0xFFFF, 0xFFFF, 0x7FFF, 0x0000},
    {0xFFFF, 0x7FFF, 0x7FFF, 0x0000},
    {0xFFFF, 0xBFFF, 0x7FFF, 0xFFFF},
    {0xFFFF, 0x3FFF, 0x7FFF, 0xFFFF},
}};

PaletteTerms MakePaletteTerms(double cycle_steps, double cycle_offset) {
    PaletteTerms t;
    using palette_rules::CycleModulus;
    using palette_rules::OffsetTerm;
    const double s1 = cycle_steps + 1;
    // Hue advances 45 degrees per s1 counts, so a full turn spans 8 * s1: 29 steps and 90 degrees
    // give 0.25 * 240 = 60 counts.
    t.gradient_offset = OffsetTerm((cycle_offset / 360) * (s1 * 8));
    t.wheel_offset = OffsetTerm((cycle_offset / 360) * cycle_steps);
    // At least 1 for valid steps, so the remainder taken by Hue Wheel and Grayscale never divides
    // by zero.
    t.modulus = CycleModulus(cycle_steps);
    t.apple_offset = OffsetTerm((cycle_offset / 360) * 15);
    // The offset counts whole degrees here, not turns.
    t.whole_offset = OffsetTerm(cycle_offset);
    return t;
}

// The null memo means gradient and wheel colours are worked out afresh on each call.
Err ApplyPalette(const RenderContext& ctx, std::uint32_t n, void* pixel) {
    return palette_rules::ApplyTo(ctx, {nullptr, ctx.orbit, CurrentInputs(ctx).palette}, n, pixel);
}

}  // namespace zv
