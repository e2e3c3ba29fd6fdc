// The single comparison that tells whether a crossing parameter lies
// strictly between the threshold and the best so far must agree with the
// two plain comparisons for every value, special ones included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/walk/face_ops.h"

namespace {

template <typename T>
std::vector<T> Values() {
    using L = std::numeric_limits<T>;
    std::vector<T> v = {T(0),
                        -T(0),
                        T(1e-7),
                        T(1e-13),
                        T(1),
                        T(-1),
                        L::min(),
                        -L::min(),
                        L::denorm_min(),
                        -L::denorm_min(),
                        L::max(),
                        -L::max(),
                        L::infinity(),
                        -L::infinity(),
                        L::quiet_NaN(),
                        -L::quiet_NaN(),
                        T(1000001),
                        std::nextafter(T(1), T(2)),
                        std::nextafter(T(1), T(0))};
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    for (int i = 0; i < 200; ++i) v.push_back(static_cast<T>(std::pow(10.0, 6.0 * u(rng)) * (u(rng) < 0 ? -1 : 1)));
    return v;
}

template <typename T>
void ExpectAgreement() {
    const std::vector<T> values = Values<T>();
    int compared = 0;
    for (T lower : values) {
        if (!(lower >= T(0)) || std::signbit(lower)) continue;  // thresholds are +0 or positive
        for (T upper : values) {
            if (!(upper > lower)) continue;
            for (T t : values) {
                ASSERT_EQ(StrictlyBetween(t, lower, upper), t > lower && t < upper)
                    << "t " << t << " lower " << lower << " upper " << upper;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100000);
}

TEST(TurnComparison, OneComparisonAgreesWithTwoInSinglePrecision) { ExpectAgreement<float>(); }
TEST(TurnComparison, OneComparisonAgreesWithTwoInDoublePrecision) { ExpectAgreement<double>(); }

// The divisions made several at a time give each quotient's bits as one
// division does, special values included, for every count (whole lanes and
// a remainder).
template <typename T>
void ExpectSameQuotients() {
    const std::vector<T> values = Values<T>();
    std::vector<T> alongs;
    std::vector<T> acrosses;
    for (T a : values) {
        for (T b : values) {
            alongs.push_back(a);
            acrosses.push_back(b);
        }
    }
    for (std::size_t count : {std::size_t{1}, std::size_t{3}, std::size_t{5}, alongs.size()}) {
        std::vector<T> quotients(count);
        Quotients(alongs.data(), acrosses.data(), quotients.data(), count);
        for (std::size_t i = 0; i < count; ++i) {
            const T expected = -alongs[i] / acrosses[i];
            if (std::isnan(expected)) {
                ASSERT_TRUE(std::isnan(quotients[i])) << alongs[i] << " / " << acrosses[i];
            } else {
                ASSERT_EQ(std::memcmp(&quotients[i], &expected, sizeof(T)), 0) << alongs[i] << " / " << acrosses[i];
            }
        }
    }
}

TEST(TurnComparison, QuotientsSideBySideMatchOneByOneInSinglePrecision) { ExpectSameQuotients<float>(); }
TEST(TurnComparison, QuotientsSideBySideMatchOneByOneInDoublePrecision) { ExpectSameQuotients<double>(); }

}  // namespace
