// The result files' numbers are printf's text, byte for byte: random floats
// of every exponent, the values where rounding carries into a new digit or
// exponent, and the special values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include "output/number_format.h"

namespace {

std::string Printed(const char* format, double x) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, x);
    return buffer;
}

std::vector<double> Values() {
    std::vector<double> values{0.0, -0.0, 1.0, -1.0, 0.1, 999999.5, 999999.4, 9.999995, 9.9999949, 1e-5,
                               0.0001, 0.00001234565, 123456.5, 1234567.0, 0.0005, -0.0005, 0.0015, 2.5e-4,
                               std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::max(),
                               std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::nan("")};
    // Every float around each power of ten, where a digit carries.
    for (int e = -45; e <= 38; ++e) {
        float x = static_cast<float>(std::pow(10.0, e));
        for (int k = 0; k < 8; ++k) {
            values.push_back(x);
            values.push_back(-x);
            x = std::nextafter(x, 0.0f);
        }
    }
    // Random bit patterns: floats of every exponent, as the files get them.
    std::mt19937 random(17);
    for (int i = 0; i < 300000; ++i) {
        const std::uint32_t bits = random();
        float x = 0.0f;
        std::memcpy(&x, &bits, sizeof x);
        values.push_back(x);
    }
    // And values as a region's coordinates are: moderate, with few digits.
    std::uniform_real_distribution<double> moderate(-2000.0, 2000.0);
    for (int i = 0; i < 300000; ++i) values.push_back(static_cast<float>(moderate(random)));
    return values;
}

TEST(NumberFormat, IsPrintfsTextByteForByte) {
    std::size_t checked = 0;
    for (double x : Values()) {
        std::string general;
        quorvel_output::AppendGeneral(general, x);
        ASSERT_EQ(general, Printed("%g", x)) << std::hexfloat << x;
        std::string fixed;
        quorvel_output::AppendFixed3(fixed, x);
        ASSERT_EQ(fixed, Printed("%.3f", x)) << std::hexfloat << x;
        ++checked;
    }
    EXPECT_GT(checked, 600000u);
}

TEST(NumberFormat, Appends) {
    std::string text = "x ";
    quorvel_output::AppendGeneral(text, 0.25);
    text += ' ';
    quorvel_output::AppendFixed3(text, -1.0);
    EXPECT_EQ(text, "x 0.25 -1.000");
}

}  // namespace
