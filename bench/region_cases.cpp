#include "region_cases.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "support/point_cloud.h"

namespace qbench {

namespace {

std::uint32_t CloudSeed(int dimension) { return 2024u + static_cast<std::uint32_t>(dimension); }

// Every notion at the suite's alpha, for the sizes given per notion.
struct SizeRow {
    int dimension;
    const char* notion;
    float alpha;
    std::vector<int> sizes;
};

// Makes one case per size and keeps the order of the rows, so a row with sizes {100, 300, 1000}
// gives three neighbouring cases. The shape is not set here and stays Shape::Cloud.
std::vector<RegionCase> Expand(const std::vector<SizeRow>& rows) {
    std::vector<RegionCase> cases;
    for (const SizeRow& row : rows)
        for (int n : row.sizes) cases.push_back({row.dimension, row.notion, row.alpha, n});
    return cases;
}

}  // namespace

std::string CaseName(const RegionCase& c) {
    std::string tag = c.notion == "ECH*" ? "ECHstar" : c.notion;
    if (c.notion != "general") {
        char alpha[32];
        std::snprintf(alpha, sizeof alpha, "_%g", static_cast<double>(c.alpha));
        tag += alpha;
    }
    const char* shapes[] = {"", "/rounded", "/doubled", "/lattice", "/normal"};
    return "region/d" + std::to_string(c.dimension) + "/" + tag + "/n" + std::to_string(c.pointCount) +
           shapes[static_cast<int>(c.shape)];
}

bool ParseCase(const std::string& text, RegionCase* c) {
    std::istringstream in(text);
    std::string field[4];
    for (int i = 0; i < 4; ++i)
        if (!std::getline(in, field[i], ',') || field[i].empty()) return false;
    std::string shape;
    Shape parsedShape = Shape::Cloud;
    if (std::getline(in, shape, ',')) {
        if (shape == "rounded") {
            parsedShape = Shape::Rounded;
        } else if (shape == "doubled") {
            parsedShape = Shape::Doubled;
        } else if (shape == "lattice") {
            parsedShape = Shape::Lattice;
        } else if (shape == "normal") {
            parsedShape = Shape::Normal;
        } else {
            return false;
        }
    }
    std::string rest;
    if (std::getline(in, rest)) return false;
    char* end = nullptr;
    RegionCase parsed;
    parsed.dimension = static_cast<int>(std::strtol(field[0].c_str(), &end, 10));
    if (*end != '\0' || parsed.dimension < 1) return false;
    parsed.notion = field[1];
    parsed.alpha = std::strtof(field[2].c_str(), &end);
    if (*end != '\0') return false;
    parsed.pointCount = static_cast<int>(std::strtol(field[3].c_str(), &end, 10));
    if (*end != '\0' || parsed.pointCount < 1) return false;
    parsed.shape = parsedShape;
    *c = parsed;
    return true;
}

const std::vector<RegionCase>& DefaultSuite() {
    static const std::vector<RegionCase> suite = Expand({
        {2, "zonoid", 0.05f, {100, 1000, 10000}},
        {2, "zonoid", 0.3f, {100, 1000, 10000}},
        {2, "ECH", 0.2f, {100}},
        {2, "ECH*", 0.5f, {100}},
        {2, "geometrical", 0.9f, {100}},
        {2, "general", 0.0f, {100}},
        {3, "zonoid", 0.05f, {100, 1000}},
        {3, "zonoid", 0.3f, {100, 300, 1000}},
        {3, "ECH", 0.2f, {30}},
        {3, "ECH*", 0.5f, {30}},
        {3, "geometrical", 0.9f, {20}},
        {3, "general", 0.0f, {30}},
        {4, "zonoid", 0.05f, {100, 300}},
        {4, "zonoid", 0.3f, {50, 100}},
        {4, "ECH", 0.2f, {15}},
        {4, "ECH*", 0.5f, {15}},
        {4, "geometrical", 0.9f, {15}},
        {4, "general", 0.0f, {15, 17}},
        {5, "zonoid", 0.05f, {50, 100}},
        {5, "zonoid", 0.3f, {30}},
        {5, "ECH", 0.2f, {10}},
        {5, "ECH*", 0.5f, {10}},
        {5, "geometrical", 0.9f, {10}},
        {5, "general", 0.0f, {10}},
    });
    return suite;
}

const std::vector<RegionCase>& LongSuite() {
    static const std::vector<RegionCase> suite = Expand({
        {2, "zonoid", 0.05f, {30000}},
        {2, "zonoid", 0.3f, {30000}},
        {2, "ECH", 0.2f, {1000}},
        {2, "ECH*", 0.5f, {1000}},
        {2, "geometrical", 0.9f, {1000}},
        {2, "general", 0.0f, {1000}},
        {3, "zonoid", 0.05f, {2000}},
        {3, "ECH", 0.2f, {50}},
        {3, "ECH*", 0.5f, {50}},
        {3, "geometrical", 0.9f, {40}},
        {3, "general", 0.0f, {50}},
        {4, "ECH", 0.2f, {17}},
        {4, "geometrical", 0.9f, {20}},
        {5, "zonoid", 0.3f, {50}},
        {5, "geometrical", 0.9f, {12}},
        {5, "general", 0.0f, {12}},
    });
    return suite;
}

// Six base cases in three shapes each, then three lattices, make 21 cases. The shapes of one base
// case stand next to each other, the plain cloud first.
const std::vector<RegionCase>& DegenerateSuite() {
    static const std::vector<RegionCase> suite = [] {
        std::vector<RegionCase> cases;
        const RegionCase base[] = {{2, "zonoid", 0.3f, 1000}, {2, "zonoid", 0.3f, 10000}, {2, "ECH", 0.2f, 100},
                                   {3, "zonoid", 0.3f, 300},  {3, "ECH", 0.2f, 30},       {4, "zonoid", 0.3f, 50}};
        for (const RegionCase& c : base) {
            for (Shape shape : {Shape::Cloud, Shape::Rounded, Shape::Doubled}) {
                RegionCase shaped = c;
                shaped.shape = shape;
                // pointCount is the size of the final data, so the 1000-point base becomes a case
                // of 2000 points, which CasePoints halves again to get the same cloud.
                if (shape == Shape::Doubled) shaped.pointCount *= 2;
                cases.push_back(shaped);
            }
        }
        // The lattice sizes are full cubes or squares: 125 is 5^3, 216 is 6^3 and 400 is 20^2.
        cases.push_back({3, "zonoid", 0.3f, 125, Shape::Lattice});
        cases.push_back({3, "zonoid", 0.3f, 216, Shape::Lattice});
        cases.push_back({2, "zonoid", 0.3f, 400, Shape::Lattice});
        return cases;
    }();
    return suite;
}

const std::vector<RegionCase>& PlaneSuite() {
    static const std::vector<RegionCase> suite = [] {
        std::vector<RegionCase> cases;
        for (int n : {10000, 50000, 100000, 200000}) cases.push_back({2, "zonoid", 0.3f, n, Shape::Normal});
        return cases;
    }();
    return suite;
}

std::vector<Point> CasePoints(const RegionCase& c) {
    const int cloudSize = c.shape == Shape::Doubled ? c.pointCount / 2 : c.pointCount;
    qtest::PointList cloud = qtest::RandomCloud(CloudSeed(c.dimension), cloudSize, c.dimension);
    if (c.shape == Shape::Rounded) {
        for (auto& p : cloud)
            for (float& x : p) x = std::round(x * 100.0f) / 100.0f;
    } else if (c.shape == Shape::Doubled) {
        const qtest::PointList once = cloud;
        cloud.insert(cloud.end(), once.begin(), once.end());
    } else if (c.shape == Shape::Normal) {
        std::mt19937 random(CloudSeed(c.dimension));
        std::normal_distribution<double> normal;
        for (auto& p : cloud) {
            for (float& x : p) {
                char text[32];
                std::snprintf(text, sizeof text, "%.9g", normal(random));
                x = std::strtof(text, nullptr);
            }
        }
    } else if (c.shape == Shape::Lattice) {
        int side = 1;
        while (std::pow(side, c.dimension) < c.pointCount) ++side;
        cloud.clear();
        for (int i = 0; i < c.pointCount; ++i) {
            std::vector<float> p(static_cast<std::size_t>(c.dimension));
            int rest = i;
            for (float& x : p) {
                x = static_cast<float>(rest % side);
                rest /= side;
            }
            cloud.push_back(std::move(p));
        }
    }
    std::vector<Point> points;
    points.reserve(cloud.size());
    for (const auto& row : cloud) {
        Point p(c.dimension);
        p.coordinates = row;
        points.push_back(std::move(p));
    }
    return points;
}

// Only "general" has weights; the others get an empty vector. The seed is one above that of the
// case's cloud.
std::vector<float> CaseWeights(const RegionCase& c) {
    if (c.notion != "general") return {};
    return qtest::RandomIncreasingWeights(CloudSeed(c.dimension) + 1u, c.pointCount);
}

}  // namespace qbench
