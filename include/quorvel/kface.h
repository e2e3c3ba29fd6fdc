#pragma once
#include <vector>
#include "quorvel/vector.h"

// A face under construction: its unit normal, the order of the points along
// it and the tie groups (runs of positions whose points project equally).
class kFace {
public:
    int dimension = 0;
    int removedDofCount = 0;
    Vector normal;
    std::vector<int> groupStarts;
    std::vector<int> groupSizes;
    std::vector<int> order;

    kFace() = default;

    // Gaussian elimination in single precision with a normalised pivot row and
    // a row exchange only for pivots below 0.001; solves the `dimension` by
    // `dimension` system A x = b and returns x.
    std::vector<float> SolveLinearSystem(std::vector<std::vector<float>> A, std::vector<float> b) const;
};
