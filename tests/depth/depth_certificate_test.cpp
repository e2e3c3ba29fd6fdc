// The certificate checks accept the certificates that come with a depth and
// refuse wrong ones: a lambda that is not majorised by the weights, or does
// not reproduce the point, and a direction in which the point is not beyond
// the region.
#include <gtest/gtest.h>

#include <algorithm>
#include "depth_fixture.h"

namespace {

using depth_test::Flat;

// Ascending ECH weights for m points drawn of n: C(i, m - 1) / C(n, m).
std::vector<double> EchWeights(int m, int n) {
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    w.back() = static_cast<double>(m) / n;
    for (int i = n - 2; i >= m - 1; --i) w[i] = w[i + 1] * (i + 2 - m) / (i + 1);
    return w;
}

TEST(DepthCertificates, CatchAWrongLambdaAndAWrongDirection) {
    const int d = 2;
    const int n = 12;
    const std::vector<float> data = Flat(qtest::RandomCloud(500, n, d));
    const std::vector<float> query = Flat(qtest::RandomCloud(501, 30, d));
    quorvel::DepthOptions options;
    options.membership = true;
    options.alpha = 0.5f;  // ECH with m = 2
    options.keepCertificates = true;
    const quorvel::DepthResult r = depth_test::DepthOf(query, data, d, "ECH", options);
    ASSERT_EQ(r.outcome, QUORVEL_OK) << r.message;
    const std::vector<double> w = EchWeights(2, n);
    int checkedInside = 0;
    int checkedOutside = 0;
    for (std::size_t q = 0; q < r.values.size(); ++q) {
        const float* x = query.data() + q * d;
        const quorvel::DepthCertificate& c = r.certificates[q];
        if (r.values[q] == 1.0) {
            ASSERT_TRUE(quorvel::CheckInsideCertificate(data.data(), n, d, x, w, c.lambda, 1e-9));
            // All weight on the point's largest lambda is not majorised by
            // the weights (the largest is 2/n).
            std::vector<double> concentrated(c.lambda.size(), 0.0);
            concentrated[std::max_element(c.lambda.begin(), c.lambda.end()) - c.lambda.begin()] = 1.0;
            EXPECT_FALSE(quorvel::CheckInsideCertificate(data.data(), n, d, x, w, concentrated, 1e-9));
            // Two lambdas swapped stay majorised but reproduce another point.
            std::vector<double> swapped = c.lambda;
            const auto low = std::min_element(swapped.begin(), swapped.end());
            const auto high = std::max_element(swapped.begin(), swapped.end());
            std::iter_swap(low, high);
            EXPECT_FALSE(quorvel::CheckInsideCertificate(data.data(), n, d, x, w, swapped, 1e-9));
            ++checkedInside;
        } else {
            ASSERT_TRUE(quorvel::CheckOutsideCertificate(data.data(), n, d, x, w, c.direction));
            // The opposite direction: the point lies on the region's side.
            std::vector<double> opposite = c.direction;
            for (double& v : opposite) v = -v;
            EXPECT_FALSE(quorvel::CheckOutsideCertificate(data.data(), n, d, x, w, opposite));
            // The right direction for a larger region (the hull, all weight
            // on the last position) that holds the point.
            std::vector<double> hull(static_cast<std::size_t>(n), 0.0);
            hull.back() = 1.0;
            const std::vector<float> dataPoint(data.begin(), data.begin() + d);
            EXPECT_FALSE(quorvel::CheckOutsideCertificate(data.data(), n, d, dataPoint.data(), hull, c.direction));
            ++checkedOutside;
        }
    }
    EXPECT_GT(checkedInside, 0);
    EXPECT_GT(checkedOutside, 0);
}

TEST(DepthCertificates, DepthCertificatesBracketTheDepth) {
    const int d = 3;
    const int n = 20;
    const std::vector<float> data = Flat(qtest::RandomCloud(510, n, d));
    const std::vector<float> query = Flat(qtest::RandomCloud(511, 10, d));
    quorvel::DepthOptions options;
    options.keepCertificates = true;
    const quorvel::DepthResult r = depth_test::DepthOf(query, data, d, "ECH", options);
    ASSERT_EQ(r.outcome, QUORVEL_OK) << r.message;
    for (std::size_t q = 0; q < r.values.size(); ++q) {
        const quorvel::DepthCertificate& c = r.certificates[q];
        const float* x = query.data() + q * d;
        if (r.values[q] == 0.0) {
            std::vector<double> hull(static_cast<std::size_t>(n), 0.0);
            hull.back() = 1.0;
            EXPECT_TRUE(quorvel::CheckOutsideCertificate(data.data(), n, d, x, hull, c.direction));
            continue;
        }
        // ECH weights of m = 1 / depth hold x; those of m - 1 do not.
        const int m = static_cast<int>(1.0 / r.values[q] + 0.5);
        EXPECT_TRUE(quorvel::CheckInsideCertificate(data.data(), n, d, x, EchWeights(m, n), c.lambda, 1e-9));
        if (m > 1) {
            EXPECT_TRUE(quorvel::CheckOutsideCertificate(data.data(), n, d, x, EchWeights(m - 1, n), c.direction));
        }
    }
}

}  // namespace
