#pragma once
#include <vector>

// A critical vector: the point at `upperPosition` minus the point at
// `lowerPosition` of a face's order.
class DataVector {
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
