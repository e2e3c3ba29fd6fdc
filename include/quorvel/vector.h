#pragma once
#include <vector>
#include "quorvel/export.h"

class Point;

// A direction: a facet normal, a rotation direction, a row of a linear system.
class QUORVEL_API Vector {
public:
    int dimension;
    std::vector<float> coordinates;

    // k coordinates, all 1.0.
    explicit Vector(int dimension = 3);

    // A vector with the point's dimension and a copy of its coordinates.
    static Vector CreateVector(Point point);
};

// Single-precision scalar product over the shorter of the two dimensions,
// accumulated in index order; 0 when either dimension is not positive.
QUORVEL_API float ScalarProduct(Vector a, Vector b);

// Scales v to unit length: single-precision square, double-precision root
// rounded to single, multiplication by the single-precision reciprocal.
QUORVEL_API void Normalize(Vector& v);

// The same scalar product on raw coordinate arrays, for the inner loops that
// must not copy; identical arithmetic and order (also in double precision,
// for the robust walk).
template <typename T>
T ScalarProductOf(const T* a, int dimensionA, const T* b, int dimensionB) {
    if (dimensionA <= 0 || dimensionB <= 0) return T(0);
    const int m = dimensionA < dimensionB ? dimensionA : dimensionB;
    T sum = T(0);
    for (int i = 0; i < m; ++i) sum += a[i] * b[i];
    return sum;
}
