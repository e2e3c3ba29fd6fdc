#pragma once
// Whether 0 lies in the region of given weights over a centred cloud, by
// column generation: a small master program over support points of the
// region (d + 1 rows), whose duals give a direction in which the next
// support point is found by sorting the projections. Its answer comes with
// a certificate that has passed its check.
#include <vector>
#include "depth/centred_cloud.h"

namespace quorvel::depth {

enum class Verdict { kInside, kOutside, kUncertified };

struct Membership {
    Verdict verdict = Verdict::kUncertified;
    std::vector<double> lambda;     // kInside: weights on the data points
    double residual = 0.0;          // kInside: how far their sum lies from 0
    std::vector<double> direction;  // kOutside: u with h(u) < 0
};

// `weights` ascending, one per data point.
Membership TestMembership(const CentredCloud& cloud, const std::vector<double>& weights);

}  // namespace quorvel::depth
