// Decimal number texts read and written the same way in every locale.
#include "text/number_text.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace zv::tools {

bool ParseBoundedInt(const std::string& text, std::int64_t lo, std::int64_t hi,
                     std::int64_t* value) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    *value = v;
    return true;
}

bool ParseFiniteNumber(const std::string& text, double* value) {
    // from_chars reads the C locale's form whatever locale the process has set, and no
    // hexadecimal; of the signs it takes only '-', so one '+' is passed over here.
    std::string_view s = text;
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '-') return false;
    }
    double v = 0;
    // A value beyond the largest double, or a non-zero one below the smallest subnormal, is out
    // of range and refused; subnormal values are taken as they are.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

std::string NumberText(double v) {
    // to_chars without a precision writes the fewest digits that read back as exactly v, with
    // '.' whatever the locale; the plain form unless it is much longer than the one with an
    // exponent ("10000000" and "0.0001", but "1e+300").
    char fixed[400];
    char scientific[40];
    const auto f = std::to_chars(fixed, fixed + sizeof fixed, v, std::chars_format::fixed);
    const auto e =
        std::to_chars(scientific, scientific + sizeof scientific, v, std::chars_format::scientific);
    if (e.ec != std::errc{}) return std::string();
    if (f.ec == std::errc{} && f.ptr - fixed <= e.ptr - scientific + 4) {
        return std::string(fixed, f.ptr);
    }
    return std::string(scientific, e.ptr);
}

}  // namespace zv::tools
