#include "depth/zonoid_program.h"

#include <algorithm>
#include <cmath>
#include "depth/certificate_checks.h"
#include "depth/level_weights.h"
#include "depth/membership_test.h"

namespace quorvel::depth {

namespace {
// Lower and upper bounds on n alpha must agree to this, relative.
constexpr double kGap = 1e-9;
}  // namespace

ZonoidProgram::ZonoidProgram(const float* data, int dataCount, int dimension, double scale)
    : count_(dataCount), dimension_(dimension), scale_(scale), centre_(static_cast<std::size_t>(dimension), 0.0) {
    const int d = dimension;
    for (int i = 0; i < dataCount; ++i) {
        for (int j = 0; j < d; ++j) centre_[static_cast<std::size_t>(j)] += data[static_cast<std::size_t>(i) * d + j];
    }
    for (double& c : centre_) c /= dataCount;
    glp_prob* lp = problem_.get();
    glp_set_obj_dir(lp, GLP_MAX);
    glp_add_rows(lp, d + 1);
    for (int r = 1; r <= d + 1; ++r) glp_set_row_bnds(lp, r, GLP_FX, 0.0, 0.0);
    glp_add_cols(lp, dataCount + 1);
    std::vector<int> index(static_cast<std::size_t>(d) + 2);
    std::vector<double> value(static_cast<std::size_t>(d) + 2);
    for (int i = 0; i < dataCount; ++i) {
        for (int j = 0; j < d; ++j) {
            index[static_cast<std::size_t>(j) + 1] = j + 1;
            value[static_cast<std::size_t>(j) + 1] =
                (data[static_cast<std::size_t>(i) * d + j] - centre_[static_cast<std::size_t>(j)]) / scale;
        }
        index[static_cast<std::size_t>(d) + 1] = d + 1;
        value[static_cast<std::size_t>(d) + 1] = 1.0;
        glp_set_mat_col(lp, i + 1, d + 1, index.data(), value.data());
        glp_set_col_bnds(lp, i + 1, GLP_DB, 0.0, 1.0);
    }
    glp_set_col_bnds(lp, dataCount + 1, GLP_LO, 0.0, 0.0);
    glp_set_obj_coef(lp, dataCount + 1, 1.0);
}

ZonoidAnswer ZonoidProgram::DepthOf(const float* x, const CentredCloud& cloud) {
    const int d = dimension_;
    glp_prob* lp = problem_.get();
    std::vector<int> index(static_cast<std::size_t>(d) + 2);
    std::vector<double> value(static_cast<std::size_t>(d) + 2);
    for (int j = 0; j < d; ++j) {
        index[static_cast<std::size_t>(j) + 1] = j + 1;
        value[static_cast<std::size_t>(j) + 1] = -(x[j] - centre_[static_cast<std::size_t>(j)]) / scale_;
    }
    index[static_cast<std::size_t>(d) + 1] = d + 1;
    value[static_cast<std::size_t>(d) + 1] = -1.0;
    glp_set_mat_col(lp, count_ + 1, d + 1, index.data(), value.data());
    // Every point starts from the standard basis (all mu at 0), so that its
    // answer does not depend on the points solved before it on its thread.
    glp_std_basis(lp);
    for (const bool exact : {false, true}) {
        if (!SolveLp(lp, exact, /*dual=*/true)) continue;
        ZonoidAnswer answer = Certify(cloud);
        if (answer.certified) return answer;
    }
    return {};
}

ZonoidAnswer ZonoidProgram::Certify(const CentredCloud& cloud) {
    const int n = count_;
    const int d = dimension_;
    glp_prob* lp = problem_.get();
    ZonoidAnswer answer;
    answer.direction.resize(static_cast<std::size_t>(d));
    for (int r = 1; r <= d; ++r) answer.direction[static_cast<std::size_t>(r) - 1] = glp_get_row_dual(lp, r);
    const double upper = ZonoidUpperBound(cloud, answer.direction);
    // -y is the direction beyond whose support function x lies at every
    // level above the bound.
    for (double& c : answer.direction) c = -c;
    // No point of the hull has s below 1, so an upper bound below 1 puts x
    // outside it: depth 0.
    if (upper < 1.0) {
        answer.certified = true;
        answer.upper = 0.0;
        answer.depth = 0.0;
        return answer;
    }
    std::vector<double> mu(static_cast<std::size_t>(n));
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        mu[static_cast<std::size_t>(i)] = std::clamp(glp_get_col_prim(lp, i + 1), 0.0, 1.0);
        s += mu[static_cast<std::size_t>(i)];
    }
    if (s < 0.5) {
        // x outside the hull, where the program's duals need not show it
        // (its optimum s = 0 is degenerate): the hull's own test does.
        std::vector<double> hull;
        WeightsAt(Notion::kZonoid, 0.0, n, hull);
        Membership inHull = TestMembership(cloud, hull);
        if (inHull.verdict != Verdict::kOutside) return answer;
        answer.certified = true;
        answer.direction = std::move(inHull.direction);
        return answer;
    }
    answer.lambda.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) answer.lambda[static_cast<std::size_t>(i)] = mu[static_cast<std::size_t>(i)] / s;
    // Every point of the hull has depth at least 1/n (the region of alpha
    // 1/n is the hull), so s counts at least as 1.
    const double level = std::max(s, 1.0);
    std::vector<double> weights;
    WeightsAt(Notion::kZonoid, level / n, n, weights);
    if (!InsideHolds(cloud, weights, answer.lambda, kInsideTolerance, &answer.residual)) return answer;
    if (upper - level > kGap * level) return answer;
    answer.certified = true;
    answer.depth = level / n;
    answer.upper = std::max(upper, level) / n;
    return answer;
}

}  // namespace quorvel::depth
