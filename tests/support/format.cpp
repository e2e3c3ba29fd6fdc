/*
 * Formats a tuple by joining its elements, each passed through the overload for one number; an
 * empty tuple gives "()".
 */
#include "support/format.h"

#include <cstdio>

namespace qtest {

std::string Format(double x) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", x);
    return buffer;
}

std::string Format(const Coordinates& x) {
    std::string text = "(";
    for (std::size_t i = 0; i < x.size(); ++i) text += (i ? ", " : "") + Format(x[i]);
    return text + ")";
}

}  // namespace qtest
