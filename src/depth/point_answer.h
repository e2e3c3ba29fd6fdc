#pragma once
// The certified answer for one query point: its value with the bound above
// it, and the certificates that were checked for it.
#include <vector>

namespace quorvel::depth {

struct PointAnswer {
    bool certified = false;
    double value = 0.0;  // the depth, or 1 / 0 for membership
    double upper = 0.0;  // the depth's certified upper bound
    // x lies in the region of lowerAlpha by lambda (within `residual`), and
    // outside every region of an alpha of at least upperAlpha by
    // `direction` (empty where there is no such alpha).
    double lowerAlpha = 0.0;
    std::vector<double> lambda;
    double residual = 0.0;
    double upperAlpha = 0.0;
    std::vector<double> direction;
};

}  // namespace quorvel::depth
