#pragma once
#include <vector>
#include "quorvel/export.h"

// A vertex of the region.
class QUORVEL_API ExtremePoint {
public:
    int dimension = 0;
    std::vector<float> coordinates;

    ExtremePoint() = default;
    ExtremePoint(int dimension, std::vector<float> coordinates);
    // Moved, a vertex hands over its coordinates' room instead of copying it.
    ExtremePoint(const ExtremePoint&) = default;
    ExtremePoint(ExtremePoint&&) noexcept = default;
    ExtremePoint& operator=(const ExtremePoint&) = default;
    ExtremePoint& operator=(ExtremePoint&&) noexcept = default;
    ~ExtremePoint();
};
