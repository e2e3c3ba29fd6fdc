#pragma once
// The independent checks of the certificates, on data centred on the query
// point: they use none of the linear programs' results but the certificate
// itself.
#include <vector>
#include "depth/centred_cloud.h"

namespace quorvel::depth {

// The tolerance of an inside certificate: the point a lambda reproduces may
// lie this far from the query point, in every coordinate, relative to the
// data's spread (the scale of the centred data).
constexpr double kInsideTolerance = 1e-9;

// lambda (one per data point) is non-negative, sums to 1 and is majorised
// by `weights` (any order), all up to their rounding, and sum lambda_i z_i
// lies within `tolerance` of 0 in every coordinate. Returns the largest
// coordinate of that sum in `residual` (when not null).
bool InsideHolds(const CentredCloud& cloud, const std::vector<double>& weights, const std::vector<double>& lambda,
                 double tolerance, double* residual = nullptr);

// The region of `weights` (ascending) lies on the far side of 0 from u:
// h(u) plus its rounding bound is below 0.
bool OutsideHolds(const CentredCloud& cloud, const std::vector<double>& weights, const std::vector<double>& u);

// The zonoid bound: every lambda in a zonoid region of level t (lambda_i <=
// 1/t) that reproduces 0 has t <= sum_i max(0, 1 - <y, z_i>) for any y.
// Returns that sum plus its rounding bound.
double ZonoidUpperBound(const CentredCloud& cloud, const std::vector<double>& y);

}  // namespace quorvel::depth
