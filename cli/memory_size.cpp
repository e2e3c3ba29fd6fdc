#include "memory_size.h"

#include <cmath>
#include <limits>
#include "exit_status.h"

namespace quorvel_cli {

std::size_t ParseMemorySize(const std::string& text) {
    if (text == "none") return std::numeric_limits<std::size_t>::max();
    const auto refuse = [&] {
        return CliError(kExitUsage, "--memory-limit " + (text.empty() ? std::string("''") : text.substr(0, 40)) +
                                        (text.size() > 40 ? "..." : "") +
                                        ": expected a size such as 8G, 500M or 2.5G (units K, M, G, T), or none");
    };
    // Digits, at most one decimal point among them, then at most a unit:
    // nothing else (no sign, space, exponent or hexadecimal).
    double number = 0.0;
    double scale = 0.0;  // of the digits after the point; 0 before it
    std::size_t digits = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
            if (scale == 0.0) {
                number = number * 10.0 + (c - '0');
            } else {
                number += (c - '0') * scale;
                scale /= 10.0;
            }
        } else if (c == '.' && scale == 0.0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    if (digits == 0) throw refuse();
    double unit = 1.0;
    const std::string rest = text.substr(i);
    if (rest == "K" || rest == "k") {
        unit = 1e3;
    } else if (rest == "M" || rest == "m") {
        unit = 1e6;
    } else if (rest == "G" || rest == "g") {
        unit = 1e9;
    } else if (rest == "T" || rest == "t") {
        unit = 1e12;
    } else if (!rest.empty()) {
        throw refuse();
    }
    const double bytes = number * unit;
    if (!std::isfinite(bytes) || bytes < 1.0 || bytes >= 1e18) throw refuse();
    return static_cast<std::size_t>(bytes);
}

}  // namespace quorvel_cli
