#pragma once
#include <vector>

// Buffers of DirectionOutside, reused from call to call.
struct OutsideScratch {
    std::vector<double> basis;
    std::vector<double> candidate;
    std::vector<double> best;
};

// A unit direction orthogonal to every row, found by orthonormalising the
// rows in double precision and taking the unit vector with the largest part
// outside their span; empty when the rows span the whole space.
std::vector<double> DirectionOutside(const std::vector<std::vector<double>>& rows, int dimension);

// The same for `rowCount` rows of `dimension` coordinates stored one after
// the other; the direction goes to `out` (dimension values). False, with
// `out` untouched, when the rows span the whole space.
bool DirectionOutside(const double* rows, int rowCount, int dimension, double* out, OutsideScratch& scratch);
