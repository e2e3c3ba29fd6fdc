// One facet's area and centroid in 3D whatever the order of its corners:
// a regular pentagon given around either way, and as a star (every other
// corner, which winds twice around the centre with every fan triangle
// turning the same way).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include "geometry/facet_measure.h"

namespace {

TEST(MeasuresFacet, PolygonAreaAndCentroidInAnyOrder) {
    const double pi = std::acos(-1.0);
    const double centre[3] = {1.0, -2.0, 3.0};
    const double radius = 2.0;
    // The pentagon in the plane x + y + z = 2 (unit normal n = (1,1,1)/sqrt 3).
    const double s = 1.0 / std::sqrt(3.0);
    const double u[3] = {1.0 / std::sqrt(2.0), -1.0 / std::sqrt(2.0), 0.0};
    const double v[3] = {1.0 / std::sqrt(6.0), 1.0 / std::sqrt(6.0), -2.0 / std::sqrt(6.0)};
    std::vector<float> corners;
    for (int i = 0; i < 5; ++i) {
        const double a = 2.0 * pi * i / 5.0;
        for (int j = 0; j < 3; ++j) {
            corners.push_back(static_cast<float>(centre[j] + radius * (std::cos(a) * u[j] + std::sin(a) * v[j])));
        }
    }
    const float normal[3] = {static_cast<float>(s), static_cast<float>(s), static_cast<float>(s)};
    const auto constant = static_cast<float>(-(centre[0] + centre[1] + centre[2]) * s);
    const double area = 2.5 * radius * radius * std::sin(2.0 * pi / 5.0);
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {0, 2, 4, 1, 3}, {3, 0, 1, 4, 2}};
    quorvel::detail::FacetMeasurer measurer(3);
    for (const std::vector<int>& order : orders) {
        std::vector<float> given;
        for (const int i : order) given.insert(given.end(), corners.begin() + 3 * i, corners.begin() + 3 * i + 3);
        const quorvel::detail::FacetMeasure& m = measurer.Measure(normal, constant, given.data(), 5);
        std::string name = "order";
        for (const int i : order) name += " " + std::to_string(i);
        EXPECT_NEAR(m.area, area, 1e-5 * area) << name;
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.centroid[j], centre[j], 1e-5) << name;
    }
}

}  // namespace
