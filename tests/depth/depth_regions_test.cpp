// Depth and membership against the regions' facets: a point inside the
// alpha-region by its facets has depth at least alpha and is a member, a
// point outside has less and is none; on random clouds and on the tied real
// tables, every notion, d = 2 to 4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include "depth_fixture.h"
#include "quorvel/region.h"
#include "support/tied_region_run.h"

namespace {

using depth_test::DepthOf;
using depth_test::Flat;
using depth_test::MembershipOf;

// Points farther than this (times the data's spread) from a region's
// boundary are judged by its facets.
constexpr double kMargin = 1e-5;

struct Case {
    std::string name;
    int dimension;
    std::vector<float> data;
    const char* notion;
    float alpha;
};

// The smallest and largest value of coordinate j.
std::pair<double, double> ColumnRange(const std::vector<float>& data, int d, int j) {
    double low = data[static_cast<std::size_t>(j)];
    double high = low;
    for (std::size_t i = static_cast<std::size_t>(j); i < data.size(); i += static_cast<std::size_t>(d)) {
        low = std::min<double>(low, data[i]);
        high = std::max<double>(high, data[i]);
    }
    return {low, high};
}

double Spread(const std::vector<float>& data, int d) {
    double spread = 0.0;
    for (int j = 0; j < d; ++j) {
        const auto [low, high] = ColumnRange(data, d, j);
        spread = std::max(spread, high - low);
    }
    return spread;
}

// The data points, their mean, and points spread over the middle of their
// bounding box.
std::vector<float> QueryPoints(const std::vector<float>& data, int d, std::uint32_t seed) {
    std::vector<float> query = data;
    const std::size_t n = data.size() / static_cast<std::size_t>(d);
    for (int j = 0; j < d; ++j) {
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) sum += data[i * static_cast<std::size_t>(d) + static_cast<std::size_t>(j)];
        query.push_back(static_cast<float>(sum / static_cast<double>(n)));
    }
    const qtest::PointList unit = qtest::RandomCloud(seed, 60, d);  // in [-10, 10]
    for (const auto& p : unit) {
        for (int j = 0; j < d; ++j) {
            const auto [low, high] = ColumnRange(data, d, j);
            const double centre = 0.5 * (low + high);
            query.push_back(static_cast<float>(centre + 0.03 * (high - low) * p[static_cast<std::size_t>(j)]));
        }
    }
    return query;
}

void ExpectAgreement(const Case& c) {
    const int d = c.dimension;
    const int n = static_cast<int>(c.data.size()) / d;
    const quorvel::Region region = quorvel::ComputeRegion(c.data.data(), n, d, c.notion, c.alpha);
    ASSERT_TRUE(region.Computed()) << c.name << ": " << region.message;
    const std::vector<float> query = QueryPoints(c.data, d, 77);
    const quorvel::DepthResult depth = DepthOf(query, c.data, d, c.notion);
    const quorvel::DepthResult member = MembershipOf(query, c.data, d, c.notion, c.alpha);
    ASSERT_EQ(depth.outcome, QUORVEL_OK) << c.name << ": " << depth.message;
    ASSERT_EQ(member.outcome, QUORVEL_OK) << c.name << ": " << member.message;
    const double spread = Spread(c.data, d);
    int inside = 0;
    int outside = 0;
    const std::size_t count = query.size() / static_cast<std::size_t>(d);
    for (std::size_t q = 0; q < count; ++q) {
        const float* x = query.data() + q * static_cast<std::size_t>(d);
        double slack = -1e300;
        if (region.FacetCount() == 0) {
            // A single point: the mean.
            double distance = 0.0;
            for (int j = 0; j < d; ++j) distance = std::max(distance, std::fabs(double(x[j]) - region.mean[j]));
            slack = distance;
        }
        for (std::size_t f = 0; f < region.FacetCount(); ++f) {
            double value = region.constants[f];
            for (int j = 0; j < d; ++j) value += double(region.normals[f * d + j]) * x[j];
            slack = std::max(slack, value);
        }
        if (std::fabs(slack) < kMargin * spread) continue;
        const bool in = slack < 0.0;
        (in ? inside : outside) += 1;
        EXPECT_EQ(member.values[q], in ? 1.0 : 0.0) << c.name << ", point " << q + 1;
        if (in) {
            EXPECT_GE(depth.values[q], c.alpha * (1.0 - 1e-6)) << c.name << ", point " << q + 1;
        } else {
            EXPECT_LT(depth.values[q], c.alpha) << c.name << ", point " << q + 1;
        }
    }
    EXPECT_GT(outside, 0) << c.name;
    if (region.FacetCount() > 0) {
        EXPECT_GT(inside, 0) << c.name;
    }
}

TEST(DepthAgainstRegions, RandomClouds) {
    const std::pair<const char*, float> notions[] = {
        {"zonoid", 0.25f}, {"ECH", 0.2f}, {"ECH*", 0.5f}, {"geometrical", 0.8f}};
    for (int d = 2; d <= 4; ++d) {
        const int n = d == 2 ? 30 : d == 3 ? 12 : 8;
        for (const auto& [notion, alpha] : notions) {
            ExpectAgreement({"cloud d" + std::to_string(d) + " " + notion, d, Flat(qtest::RandomCloud(400 + d, n, d)),
                             notion, alpha});
        }
    }
}

TEST(DepthAgainstRegions, TiedRealTables) {
    struct Table {
        const char* file;
        std::vector<int> columns;
        const char* notion;
        float alpha;
    };
    const Table tables[] = {
        {"women.csv", {0, 1}, "zonoid", 0.1f},
        {"women.csv", {0, 1}, "ECH", 0.2f},
        {"trees.csv", {0, 1}, "ECH*", 0.5f},
        {"trees.csv", {0, 1, 2}, "zonoid", 0.1f},
        {"stackloss.csv", {0, 1, 2}, "ECH", 0.2f},
        {"stackloss.csv", {0, 1, 2, 3}, "zonoid", 0.3f},
        {"airquality.csv", {0, 1}, "geometrical", 0.9f},
        {"rock.csv", {2, 3}, "ECH*", 0.5f},
        {"stackloss.csv", {0, 1, 2}, "geometrical", 0.5f},
    };
    for (const Table& t : tables) {
        qtest::PointList points;
        ASSERT_TRUE(
            qtest::ReadCsvColumns(std::string(QUORVEL_SOURCE_DIR) + "/tests/data/real/" + t.file, t.columns, &points));
        std::string name = std::string(t.file) + " " + t.notion;
        for (int c : t.columns) name += " " + std::to_string(c);
        ExpectAgreement({name, static_cast<int>(t.columns.size()), Flat(points), t.notion, t.alpha});
    }
}

}  // namespace
