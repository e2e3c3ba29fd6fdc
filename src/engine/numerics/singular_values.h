#pragma once
#include <vector>

// The singular values of an n x d matrix and its right singular vectors.
struct SingularSystem {
    // min(n, d) values, then zeros up to d, in descending order.
    std::vector<double> values;
    // d x d, row after row: column k is the unit right singular vector of
    // values[k].
    std::vector<double> vectors;
};

// The singular system of `rows` (n rows of d entries, row after row), in
// double: Householder reflections reduce the rows to a d x d triangle,
// whose columns one-sided Jacobi rotations then make orthogonal. Backward
// stable: each value is right to a few units of rounding of the largest.
SingularSystem RightSingularSystem(std::vector<double> rows, int n, int d);
