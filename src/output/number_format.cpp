#include "output/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorvel_output {

namespace {

// Room for "%.3f" of the largest double: 309 digits, sign, point, three.
constexpr int kRoom = 320;

// What printf writes for x with `format`: for the values to_chars spells
// differently (infinities and NaNs) and as a fallback.
void AppendPrinted(std::string& text, const char* format, double x) {
    char buffer[kRoom];
    const int written = std::snprintf(buffer, sizeof buffer, format, x);
    if (written > 0) text.append(buffer, static_cast<std::size_t>(std::min(written, kRoom - 1)));
}

// x in `format` with `precision` digits, as printf's `printfFormat` gives it.
void AppendFormatted(std::string& text, double x, std::chars_format format, int precision, const char* printfFormat) {
    if (!std::isfinite(x)) return AppendPrinted(text, printfFormat, x);
    char buffer[kRoom];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x, format, precision);
    if (error != std::errc()) return AppendPrinted(text, printfFormat, x);
    text.append(buffer, end);
}

}  // namespace

void AppendGeneral(std::string& text, double x) { AppendFormatted(text, x, std::chars_format::general, 6, "%g"); }

void AppendFixed3(std::string& text, double x) { AppendFormatted(text, x, std::chars_format::fixed, 3, "%.3f"); }

}  // namespace quorvel_output
