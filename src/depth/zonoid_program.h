#pragma once
// Zonoid depth by its linear program, over the data of one thread: the
// largest s = n alpha with mu in [0, 1]^n, sum_i mu_i (x_i - x) = 0 and
// sum_i mu_i = s. Only the column of s depends on the query point, so the
// program is built once and each point starts from the last one's basis.
// lambda = mu / s is the inside certificate at alpha = s / n; the row duals
// u give the upper bound s <= sum_i max(0, 1 - <u, x_i - x>).
#include <vector>
#include "depth/centred_cloud.h"
#include "depth/glpk_problem.h"

namespace quorvel::depth {

struct ZonoidAnswer {
    bool certified = false;
    double depth = 0.0;  // the certified lower bound
    double upper = 0.0;  // the certified upper bound
    std::vector<double> lambda;
    double residual = 0.0;
    std::vector<double> direction;  // u with <u, x> > h(u) at every level above `upper`
};

class ZonoidProgram {
public:
    ZonoidProgram(const float* data, int dataCount, int dimension, double scale);
    // `cloud` is the data centred on x (CentreOn with the same scale).
    ZonoidAnswer DepthOf(const float* x, const CentredCloud& cloud);

private:
    ZonoidAnswer Certify(const CentredCloud& cloud);

    int count_;
    int dimension_;
    double scale_;
    std::vector<double> centre_;
    LpProblem problem_;
};

}  // namespace quorvel::depth
