#pragma once
#include <string>
#include "support/support_function.h"

namespace qtest {

// Numbers and coordinate tuples for check messages, seven significant digits.
std::string Format(double x);
std::string Format(const Coordinates& x);

}  // namespace qtest
