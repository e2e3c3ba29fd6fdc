#include "memory_size.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include "exit_status.h"

namespace quorvel_cli {

std::size_t ParseMemorySize(const std::string& text) {
    if (text == "none") return std::numeric_limits<std::size_t>::max();
    const auto refuse = [&] {
        return CliError(kExitUsage, "--memory-limit " + text +
                                        ": expected a size such as 8G, 500M or 2.5G (units K, M, G, T), or none");
    };
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) throw refuse();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    double unit = 1.0;
    const std::string rest(end);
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
