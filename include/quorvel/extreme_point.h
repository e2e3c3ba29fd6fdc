#pragma once
#include <vector>

// A vertex of the region.
class ExtremePoint {
public:
    int dimension = 0;
    std::vector<float> coordinates;

    ExtremePoint() = default;
    ExtremePoint(int dimension, std::vector<float> coordinates);
    ~ExtremePoint();
};
