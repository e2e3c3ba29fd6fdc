/*
 * Converts with from_chars and to_chars, which ignore the locale, so the decimal mark is a point
 * on every system. ParseFloat sorts failures into kinds that DescribeNumberStatus words for a
 * message.
 */
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace quorvel_cli {

// `value` is written only when the result is kOk; after a failure it keeps what it held.
NumberStatus ParseFloat(std::string_view token, float& value) {
    // from_chars takes a minus sign but no plus sign.
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
        // Without this, "+-5" would lose its plus and be read as -5.
        if (!token.empty() && (token.front() == '-' || token.front() == '+')) return NumberStatus::kNotANumber;
    }
    if (token.empty()) return NumberStatus::kNotANumber;
    // Words such as "inf" and "nan" are read by from_chars; a coordinate
    // must be a decimal number.
    const char first = token.front() == '-' && token.size() > 1 ? token[1] : token.front();
    // `first` is the character after a minus sign, so "-inf" comes here by its 'i'.
    if (!(first >= '0' && first <= '9') && first != '.') {
        float ignored = 0.0f;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), ignored);
        // "nan" is consumed whole and reported as not finite; "abc" is not a number.
        const bool word = error == std::errc() && end == token.data() + token.size();
        return word ? NumberStatus::kNotFinite : NumberStatus::kNotANumber;
    }
    float parsed = 0.0f;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), parsed);
    // "1e50" is too large for a float and ends here.
    if (error == std::errc::result_out_of_range) return NumberStatus::kOutOfRange;
    // "1.5x" converts but stops before the x, so it is refused.
    if (error != std::errc() || end != token.data() + token.size()) return NumberStatus::kNotANumber;
    if (!std::isfinite(parsed)) return NumberStatus::kNotFinite;
    value = parsed;
    return NumberStatus::kOk;
}

std::string ShortestText(float value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string DescribeNumberStatus(NumberStatus status) {
    switch (status) {
        case NumberStatus::kOk: return "is a number";
        case NumberStatus::kNotANumber: return "is not a number";
        case NumberStatus::kNotFinite: return "is not a finite number";
        case NumberStatus::kOutOfRange: return "is outside the range of single-precision numbers";
    }
    return "is not a number";
}

}  // namespace quorvel_cli
