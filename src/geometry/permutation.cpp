/*
 * Compares two points by their scalar products with the shared stat_direction; equal projections
 * give false both ways.
 */
#include "geometry/permutation.h"

#include "quorvel/timing.h"
#include "quorvel/vector.h"

bool Permutation::StaticPointOrder(Point a, Point b) {
    const float pa = ScalarProduct(stat_direction, Vector::CreateVector(std::move(a)));
    const float pb = ScalarProduct(stat_direction, Vector::CreateVector(std::move(b)));
    return pb > pa;
}
