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

}  // namespace

void AppendGeneral(std::string& text, double x) {
    if (!std::isfinite(x)) return AppendPrinted(text, "%g", x);
    char buffer[kRoom];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 6);
    if (error != std::errc()) return AppendPrinted(text, "%g", x);
    text.append(buffer, end);
}

void AppendFixed3(std::string& text, double x) {
    if (!std::isfinite(x)) return AppendPrinted(text, "%.3f", x);
    char buffer[kRoom];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 3);
    if (error != std::errc()) return AppendPrinted(text, "%.3f", x);
    text.append(buffer, end);
}

}  // namespace quorvel_output
