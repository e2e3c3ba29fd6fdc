#pragma once
#include <vector>

// A unit direction orthogonal to every row, found by orthonormalising the
// rows in double precision and taking the unit vector with the largest part
// outside their span; empty when the rows span the whole space.
std::vector<double> DirectionOutside(const std::vector<std::vector<double>>& rows, int dimension);
