#pragma once
#include <type_traits>

// Calls visit(std::integral_constant<int, d>{}) for d = 2 to 5, so that the
// loops over the coordinates unroll with the dimension known at compile
// time (their operations and order unchanged), and tells whether it did;
// other dimensions are left to the caller's general loop.
template <typename Visit>
bool WithFixedDimension(int d, Visit&& visit) {
    switch (d) {
        case 2: visit(std::integral_constant<int, 2>{}); return true;
        case 3: visit(std::integral_constant<int, 3>{}); return true;
        case 4: visit(std::integral_constant<int, 4>{}); return true;
        case 5: visit(std::integral_constant<int, 5>{}); return true;
        default: return false;
    }
}
