// "ECH" with alpha = 1/m draws m points, also where the single-precision
// alpha's reciprocal falls a few ulps below m (m = 7, 13, 14, ...): the ends
// of d = 1 regions against the closed form, through the in-memory interface
// and the data file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>
#include "quorvel/quorvel.h"
#include "quorvel/region.h"
#include "support/data_file.h"
#include "support/result_files.h"
#include "support/temp_dir.h"

namespace {

// The "ECH" weights of m draws: the probability that position i of n holds
// the largest of m, C(i, m-1) / C(n, m), then cleaned as the library cleans
// every notion's weights: those below 1/(100 n) become 0, the rest are
// divided by their sum.
std::vector<double> EchWeights(int n, int m) {
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    double sum = 0.0;
    for (int i = m - 1; i < n; ++i) {
        w[i] = std::exp(std::lgamma(i + 1.0) - std::lgamma(m + 0.0) - std::lgamma(i - m + 2.0) -
                        (std::lgamma(n + 1.0) - std::lgamma(m + 1.0) - std::lgamma(n - m + 1.0)));
        if (w[i] < 1.0 / (100.0 * n)) w[i] = 0.0;
        sum += w[i];
    }
    for (double& v : w) v /= sum;
    return w;
}

// The ends of the region of points x with weights w: w on the points sorted
// ascending (upper end) and descending (lower end).
std::pair<double, double> Interval(std::vector<double> x, const std::vector<double>& w) {
    const std::size_t n = x.size();
    std::sort(x.begin(), x.end());
    double low = 0.0, high = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        high += w[i] * x[i];
        low += w[i] * x[n - 1 - i];
    }
    return {low, high};
}

std::pair<double, double> Ends(const std::vector<float>& normals, const std::vector<float>& constants) {
    double low = INFINITY, high = -INFINITY;
    for (std::size_t i = 0; i < constants.size(); ++i) {
        const double x = -static_cast<double>(constants[i]) / normals[i];
        low = std::min(low, x);
        high = std::max(high, x);
    }
    return {low, high};
}

TEST(WeightsReciprocalAlpha, OneOverMDrawsM) {
    const int n = 60;
    std::mt19937 random(30);
    std::uniform_real_distribution<double> uniform(0.0, 10.0);
    std::vector<float> points(n);
    for (float& p : points) p = static_cast<float>(uniform(random));
    const std::vector<double> x(points.begin(), points.end());
    // 1/m in single precision lies below 1/m's reciprocal for these: the
    // truncated reciprocal was m - 1.
    for (const int m : {7, 13, 14, 15, 26, 28, 30, 52, 56, 2, 3, 10}) {
        SCOPED_TRACE("m = " + std::to_string(m));
        const float alpha = static_cast<float>(1.0 / m);
        const quorvel::Region region = quorvel::ComputeRegion(points.data(), n, 1, "ECH", alpha);
        ASSERT_TRUE(region.Computed()) << region.message;
        const std::vector<double> w = EchWeights(n, m);
        ASSERT_EQ(region.weights.size(), w.size());
        for (int i = 0; i < n; ++i) EXPECT_NEAR(region.weights[i], w[i], 1e-6) << "position " << i;
        const auto [low, high] = Ends(region.normals, region.constants);
        const auto [expectedLow, expectedHigh] = Interval(x, w);
        EXPECT_NEAR(low, expectedLow, 1e-5);
        EXPECT_NEAR(high, expectedHigh, 1e-5);
    }
    // The data file reads the same alpha into the same weights.
    qtest::TempDir dir;
    qtest::DataSet data;
    data.notion = "ECH";
    data.alpha = static_cast<float>(1.0 / 7);
    data.dimension = 1;
    for (float p : points) data.points.push_back({p});
    ASSERT_TRUE(qtest::WriteDataFile(dir.Prefix() + "data.dat", data));
    std::string name = "data.dat";
    std::string prefix = dir.Prefix();
    char* nameArg = name.data();
    char* dirArg = prefix.data();
    int flag = 0;
    ASSERT_EQ(ComputeQuorvel(&nameArg, &dirArg, &flag), QUORVEL_OK);
    std::vector<qtest::RegionFacet> facets;
    std::string error;
    ASSERT_TRUE(qtest::ReadHyperplaneFile(dir.Prefix() + "TRegion.dat", 1, &facets, &error)) << error;
    std::vector<float> normals, constants;
    for (const qtest::RegionFacet& f : facets) {
        normals.push_back(static_cast<float>(f.normal[0]));
        constants.push_back(static_cast<float>(f.constant));
    }
    const auto [low, high] = Ends(normals, constants);
    const auto [expectedLow, expectedHigh] = Interval(x, EchWeights(n, 7));
    // The file holds six significant digits.
    EXPECT_NEAR(low, expectedLow, 1e-4);
    EXPECT_NEAR(high, expectedHigh, 1e-4);
}

}  // namespace
