#pragma once
#include <cstdint>
#include <vector>

namespace qtest {

// Data points as plain coordinate rows, independent of the library's types.
using PointList = std::vector<std::vector<float>>;

// n points of d coordinates, each a multiple of 0.001 in [-10, 10]. The
// coordinates come from a std::mt19937 seeded with `seed` through an integer
// mapping and one exact float division, so every platform gets the same floats.
PointList RandomCloud(std::uint32_t seed, int n, int d);

// A bootstrap resample: n points drawn with replacement from
// RandomCloud(seed, n, d), so that about a third of them are repeated.
PointList Resample(std::uint32_t seed, int n, int d);

// n strictly increasing positive weights, multiples of 0.01, not normalised.
std::vector<float> RandomIncreasingWeights(std::uint32_t seed, int n);

// The largest absolute coordinate of the points (0 for no points).
double MaxAbsCoordinate(const PointList& points);

}  // namespace qtest
