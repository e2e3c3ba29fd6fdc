#pragma once
// The cases of the benchmark suite: a weight notion with its alpha, a
// dimension and a number of points, on fixed-seed random data.
#include <string>
#include <vector>
#include "quorvel/point.h"

namespace qbench {

// The data of a case: the suite's cloud in general position, the same
// cloud rounded to two decimals, the cloud with every point listed twice,
// or a lattice of integer points (the first n of a cube of side ceil(n^(1/d))).
// Normal: standard normal coordinates written with nine significant digits,
// as a data file gives them (no ties, unlike the suite's cloud of
// thousandths, whose large plane clouds repeat points).
enum class Shape { Cloud, Rounded, Doubled, Lattice, Normal };

struct RegionCase {
    int dimension = 0;
    std::string notion;  // "zonoid", "ECH", "ECH*", "geometrical" or "general"
    float alpha = 0.0f;  // not used by "general"
    int pointCount = 0;  // points of the data (of a doubled cloud: twice the cloud's)
    Shape shape = Shape::Cloud;
};

// "region/d3/zonoid_0.3/n1000"; "ECH*" is written "ECHstar" and "general"
// has no alpha, so that a name is a plain word for --benchmark_filter; the
// shapes other than the cloud end in "/rounded", "/doubled", "/lattice",
// "/normal".
std::string CaseName(const RegionCase& c);

// Reads "D,NOTION,ALPHA,N" or "D,NOTION,ALPHA,N,SHAPE" (SHAPE one of
// rounded, doubled, lattice, normal; for "general" the alpha is ignored); false
// when the text is not of that form.
bool ParseCase(const std::string& text, RegionCase* c);

// The default suite (a few minutes in all) and the longer cases beyond it
// (up to a few minutes each).
const std::vector<RegionCase>& DefaultSuite();
const std::vector<RegionCase>& LongSuite();
// Data not in general position: suite clouds rounded to two decimals, the
// same clouds listed twice, lattices, beside the clouds themselves.
const std::vector<RegionCase>& DegenerateSuite();
// Large plane clouds of normal points, 10^4 to 2 * 10^5 ("zonoid" 0.3).
const std::vector<RegionCase>& PlaneSuite();

// The data of a case: the first n points of RandomCloud(2024 + d, ., d), so
// that the clouds of one dimension are nested, and for "general" the
// increasing weights RandomIncreasingWeights(2025 + d, n).
std::vector<Point> CasePoints(const RegionCase& c);
std::vector<float> CaseWeights(const RegionCase& c);

}  // namespace qbench
