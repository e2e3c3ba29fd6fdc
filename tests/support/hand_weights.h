#pragma once
#include <vector>

namespace qtest {

// Weight vectors worked out by hand from the notions' definitions, for the
// tests that check the notions against them and the regions built on them.

// "zonoid", n = 10, alpha = 0.25: n alpha = 2.5, so the last two positions
// get 1/2.5 and position 7 the remainder 0.5/2.5.
std::vector<double> ZonoidTenQuarter();

// "zonoid", n = 5, alpha = 0.4: (0, 0, 0, 1/2, 1/2). Every point of the
// region is the mean of two data points, and the region is the hull of all
// such means.
std::vector<double> ZonoidFivePairMeans();

// "zonoid", n = 4, alpha = 0.5: (0, 0, 1/2, 1/2); on the unit square the
// region is the diamond of the edge midpoints.
std::vector<double> ZonoidFourHalves();

// "ECH", n = 4, alpha = 0.5: m = 2 draws, so position i holds the larger of
// two of four points with probability i/6.
std::vector<double> EchFourHalf();

// "ECH*", n = 3, alpha = 0.5: exponent 2, weights ((i+1)^2 - i^2) / 9.
std::vector<double> EchStarThreeHalf();

// "geometrical", n = 3, alpha = 0.5: c = 0.5 / (1 - 0.125) = 4/7, each
// earlier weight half the next.
std::vector<double> GeometricalThreeHalf();

}  // namespace qtest
