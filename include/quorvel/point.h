#pragma once
#include <vector>
#include "quorvel/export.h"

// A data point (or the mean of the data): `dimension` coordinates in single precision.
class QUORVEL_API Point {
public:
    int dimension;
    std::vector<float> coordinates;

    // A point of the given dimension at the origin.
    explicit Point(int dimension = 3);
};
