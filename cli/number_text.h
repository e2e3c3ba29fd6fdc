#pragma once
// Conversions between single-precision numbers and their decimal text.
#include <string>
#include <string_view>

namespace quorvel_cli {

enum class NumberStatus { kOk, kNotANumber, kNotFinite, kOutOfRange };

// Reads a whole token as a float: an optional sign, decimal digits with an
// optional fraction after a point, and an optional exponent. The conversion
// is correctly rounded, as the data-file reader's is, so a token gives the
// same float here as in a data file.
NumberStatus ParseFloat(std::string_view token, float& value);

// The shortest decimal text that reads back as the same float ("0.1", "1e-05").
std::string ShortestText(float value);

// What a failed ParseFloat means, for a message: "is not a number", ...
std::string DescribeNumberStatus(NumberStatus status);

}  // namespace quorvel_cli
