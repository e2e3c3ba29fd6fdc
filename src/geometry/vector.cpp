/*
 * Builds vectors from a dimension, with every coordinate 1, or from a point, and takes products
 * and lengths through ScalarProductOf.
 */
#include "quorvel/vector.h"

#include <cmath>
#include "quorvel/point.h"

Vector::Vector(int dimension) : dimension(dimension), coordinates(static_cast<std::size_t>(dimension), 1.0f) {}

Vector Vector::CreateVector(Point point) {
    // The point arrived by value, so its buffer can be moved out.
    Vector v(0);
    v.dimension = point.dimension;
    v.coordinates = std::move(point.coordinates);
    return v;
}

float ScalarProduct(Vector a, Vector b) {
    return ScalarProductOf(a.coordinates.data(), a.dimension, b.coordinates.data(), b.dimension);
}

void Normalize(Vector& v) {
    const float square = ScalarProductOf(v.coordinates.data(), v.dimension, v.coordinates.data(), v.dimension);
    const float length = static_cast<float>(std::sqrt(static_cast<double>(square)));
    // For (3, 4) the square is 25 and the factor 0.2, giving (0.6, 0.8).
    const float factor = 1.0f / length;
    for (int i = 0; i < v.dimension; ++i) v.coordinates[i] = factor * v.coordinates[i];
}
