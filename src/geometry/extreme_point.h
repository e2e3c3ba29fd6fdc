#pragma once
#include <cstdint>
#include <vector>
#include "quorvel/export.h"

// A vertex of the region.
class QUORVEL_API ExtremePoint {
public:
    int dimension = 0;
    std::vector<float> coordinates;
    // Which weight each point carries in the sum that gave the vertex, as a
    // hash (ProcessAg::ArrangementKey): copies of one corner computed from
    // different facets have one key, whatever their rounding; 0 when unknown.
    std::uint64_t key = 0;

    ExtremePoint() = default;
    ExtremePoint(int dimension, std::vector<float> coordinates);
    // Moved, a vertex hands over its coordinates' room instead of copying it.
    ExtremePoint(const ExtremePoint&) = default;
    ExtremePoint(ExtremePoint&&) noexcept = default;
    ExtremePoint& operator=(const ExtremePoint&) = default;
    ExtremePoint& operator=(ExtremePoint&&) noexcept = default;
    ~ExtremePoint();
};
