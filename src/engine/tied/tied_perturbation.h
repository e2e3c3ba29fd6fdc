#pragma once
#include <cstdint>
#include <vector>

// The points (row after row, `dimension` coordinates each) moved by small
// deterministic pseudo-random offsets, each coordinate by at most
// `amplitude`, so that exact ties of the data (repeated points, lattices,
// coplanar groups, parallel differences) are broken in a fixed way. Each
// `pattern` gives other offsets; pattern 0 is the first.
std::vector<double> PerturbedCoordinates(const std::vector<double>& points, int dimension, double amplitude,
                                         std::uint64_t pattern = 0);
