#pragma once
#include <cstddef>
#include <vector>
#include "quorvel/vector.h"
#include "quorvel/export.h"

// A face under construction: its unit normal, the order of the points along
// it and its tie groups (faces and tie groups: see the glossary at the top
// of engine/walk/facet_walk.h).
class QUORVEL_API kFace {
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
    // The same elimination in place: A holds `dimension` rows of `stride`
    // floats (stride >= dimension), b `dimension` floats, which become x.
    void SolveInPlace(float* A, std::size_t stride, float* b) const;
};
