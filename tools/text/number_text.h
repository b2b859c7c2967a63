// Decimal number texts: the one reader and writer of numbers that the command's parsers, its
// messages and the worker processes share, the same in every locale.
#pragma once

#include <cstdint>
#include <string>

namespace zv::tools {

// A decimal integer in [lo, hi]: digits with an optional '-', nothing before or after them.
bool ParseBoundedInt(const std::string& text, std::int64_t lo, std::int64_t hi,
                     std::int64_t* value);

// A decimal number, finite, with nothing before or after it: an optional sign, digits with an
// optional point, an optional exponent; subnormal values included. Refused: hexadecimal,
// infinities and NaN, blanks, and values out of a double's range (above the largest, or non-zero
// below the smallest subnormal). The same in every locale: the point is always '.'.
bool ParseFiniteNumber(const std::string& text, double* value);

// The shortest text that ParseFiniteNumber reads back as exactly v ("0.25", "-29", "1e-07",
// "-0.703000009059906" for the float -0.703 widened), the same in every locale. Every number
// the command prints for people or hands to another program goes through here.
std::string NumberText(double v);

}  // namespace zv::tools
