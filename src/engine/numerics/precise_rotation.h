#pragma once
#include <vector>

// Buffers of DirectionOutside, reused from call to call.
struct OutsideScratch {
    std::vector<double> basis;
    std::vector<double> candidate;
    std::vector<double> best;
};

// A unit direction orthogonal to `rowCount` rows of `dimension` coordinates
// stored one after the other, found by orthonormalising the rows in double
// precision and taking the unit vector with the largest part outside their
// span; it goes to `out` (dimension values). False, with `out` untouched,
// when the rows span the whole space.
bool DirectionOutside(const double* rows, int rowCount, int dimension, double* out, OutsideScratch& scratch);
