#pragma once
#include <vector>

// A direction in double precision, for the robust walk.
struct PreciseVector {
    int dimension = 0;
    std::vector<double> coordinates;
};

// A face of the robust walk: a kFace whose normal is held in double precision.
struct PreciseFace {
    int dimension = 0;
    int removedDofCount = 0;
    PreciseVector normal;
    std::vector<int> groupStarts;
    std::vector<int> groupSizes;
    std::vector<int> order;
};
