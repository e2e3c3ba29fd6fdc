/*
 * Makes a point at the origin, with dimension zeros as coordinates.
 */
#include "quorvel/point.h"

Point::Point(int dimension) : dimension(dimension), coordinates(static_cast<std::size_t>(dimension), 0.0f) {}
