/*
 * Builds a vertex, taking over the coordinate list passed by value.
 */
#include "geometry/extreme_point.h"

#include <utility>

ExtremePoint::ExtremePoint(int dimension, std::vector<float> coordinates)
    : dimension(dimension), coordinates(std::move(coordinates)) {}

ExtremePoint::~ExtremePoint() = default;
