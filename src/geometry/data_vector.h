#pragma once
#include <vector>
#include "quorvel/export.h"

// A critical vector: the point at `upperPosition` minus the point at
// `lowerPosition` of a face's order.
class QUORVEL_API DataVector {
public:
    int dimension = 0;
    std::vector<float> coordinates;
    int lowerPosition = 0;
    int upperPosition = 0;
    bool lowerInGroup = false;
    bool upperInGroup = false;

    DataVector() = default;
    ~DataVector();
};
