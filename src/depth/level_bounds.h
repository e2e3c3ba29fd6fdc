#pragma once
// Proven bounds that tie the double-precision weights of the search to the
// notions' weights as defined in exact arithmetic, through the sums of the
// smallest weights, B_j = w_0 + ... + w_(j-1) (ascending weights):
//   "ECH*" at alpha: B_j = (j/n)^(1/alpha);
//   "geometrical" at alpha: B_j = (alpha^(n-j) - alpha^n) / (1 - alpha^n);
//   "ECH" for m points: B_j = C(j, m) / C(n, m).
// The region of weights v lies in the region of w when every B_j(v) is at
// least B_j(w) (v is majorised by w), and the support function is
// h(u) = p_(n) - sum_j B_j (p_(j+1) - p_(j)) over the sorted projections,
// so that lower bounds on the B_j bound h from above. The bounds take the
// math library's log, log1p, exp and expm1 to be within 2 ulp of the true
// values (glibc documents at most 1 to 2) and every other operation to round
// to nearest.
#include <vector>
#include "depth/level_weights.h"
#include "depth/support_function.h"

namespace quorvel::depth {

// Weights of the search are raised to this at least where they are tested
// exactly: bottom sums too small for double bounds then stay above the
// notion's, and the integers of the exact test span at most some 113 bits
// (the region moves by n 2^-60 of the data's spread at most).
constexpr double kSmallestWeight = 0x1p-60;

// low[j] <= B_j <= high[j] for j = 0..n (B_0 = 0, B_n = 1). `level` is
// alpha, or m for "ECH".
void BottomSumBounds(Notion notion, double level, int n, std::vector<double>& low, std::vector<double>& high);

// An upper bound on the support function of the level's region in the
// direction of the projections, from lower bounds on its B_j.
double SupportUpperBound(const SortedProjections& projections, const std::vector<double>& bottomLow);

// Whether the direction of the projections shows the query point outside
// the region of the level, proven.
bool OutsideAtLevel(Notion notion, double level, const SortedProjections& projections);

// Whether the region of the level holds the region of `weights` (any
// order, any positive sum).
bool RegionHolds(Notion notion, double level, const std::vector<double>& weights);

// The highest level of at most `alpha` whose region holds the region of
// `weights` (any order, any positive sum), among levels a little below
// alpha; -1 where none of them does.
double LevelHolding(Notion notion, double alpha, const std::vector<double>& weights);

}  // namespace quorvel::depth
