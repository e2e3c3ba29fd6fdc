#include "depth/membership_test.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "depth/certificate_checks.h"
#include "depth/glpk_problem.h"
#include "depth/support_function.h"

namespace quorvel::depth {

namespace {

// A master objective (the sum of the artificial variables) at most this is
// taken as feasible; the certificate then decides.
constexpr double kFeasible = 1e-10;
// A support point improves the master when its reduced cost is below minus
// this: the double-precision simplex works to 1e-10 (a smaller threshold
// would add columns it does not take), the exact one to the rounding of the
// support point's own sum.
constexpr double kImproving = 1e-9;
constexpr double kImprovingExact = 1e-14;
// Rounds without progress of the objective before the master goes exact.
constexpr int kStalled = 30;

class Master {
public:
    Master(const CentredCloud& cloud, const std::vector<double>& weights) : cloud_(cloud), weights_(weights) {
        const int d = cloud.dimension;
        glp_prob* lp = problem_.get();
        glp_set_obj_dir(lp, GLP_MIN);
        glp_add_rows(lp, d + 1);
        for (int r = 1; r <= d; ++r) glp_set_row_bnds(lp, r, GLP_FX, 0.0, 0.0);
        glp_set_row_bnds(lp, d + 1, GLP_FX, 1.0, 1.0);
        // Two artificial columns per row make every master feasible; their
        // sum is the objective.
        for (int r = 1; r <= d + 1; ++r) {
            for (const double sign : {1.0, -1.0}) {
                const int column = glp_add_cols(lp, 1);
                int index[2] = {0, r};
                double value[2] = {0.0, sign};
                glp_set_mat_col(lp, column, 1, index, value);
                glp_set_col_bnds(lp, column, GLP_LO, 0.0, 0.0);
                glp_set_obj_coef(lp, column, 1.0);
            }
        }
        artificials_ = 2 * (d + 1);
    }

    // Adds the support point in direction u; returns u . point.
    double AddSupportPoint(const std::vector<double>& u) {
        ProjectAndSort(cloud_, u.data(), projections_);
        const int d = cloud_.dimension;
        std::vector<double> point(static_cast<std::size_t>(d), 0.0);
        std::vector<int> order(static_cast<std::size_t>(cloud_.count));
        for (int k = 0; k < cloud_.count; ++k) {
            const int i = projections_.values[static_cast<std::size_t>(k)].second;
            order[static_cast<std::size_t>(k)] = i;
            const double w = weights_[static_cast<std::size_t>(k)];
            if (w == 0.0) continue;
            const double* z = cloud_.Row(i);
            for (int j = 0; j < d; ++j) point[static_cast<std::size_t>(j)] += w * z[j];
        }
        glp_prob* lp = problem_.get();
        const int column = glp_add_cols(lp, 1);
        std::vector<int> index(static_cast<std::size_t>(d) + 2);
        std::vector<double> value(static_cast<std::size_t>(d) + 2);
        for (int j = 0; j < d; ++j) {
            index[static_cast<std::size_t>(j) + 1] = j + 1;
            value[static_cast<std::size_t>(j) + 1] = point[static_cast<std::size_t>(j)];
        }
        index[static_cast<std::size_t>(d) + 1] = d + 1;
        value[static_cast<std::size_t>(d) + 1] = 1.0;
        glp_set_mat_col(lp, column, d + 1, index.data(), value.data());
        glp_set_col_bnds(lp, column, GLP_LO, 0.0, 0.0);
        orders_.push_back(std::move(order));
        double along = 0.0;
        for (int j = 0; j < d; ++j) along += u[static_cast<std::size_t>(j)] * point[static_cast<std::size_t>(j)];
        return along;
    }

    Membership Run() {
        const int d = cloud_.dimension;
        glp_prob* lp = problem_.get();
        std::vector<double> u(static_cast<std::size_t>(d), 0.0);
        for (int j = 0; j < d; ++j) {
            for (const double sign : {1.0, -1.0}) {
                u.assign(static_cast<std::size_t>(d), 0.0);
                u[static_cast<std::size_t>(j)] = sign;
                AddSupportPoint(u);
            }
        }
        bool exact = false;
        const int rounds = 400 + 100 * d;
        double best = std::numeric_limits<double>::infinity();
        int stalled = 0;
        for (int round = 0; round < rounds; ++round) {
            if (!SolveLp(lp, exact)) {
                if (exact) break;
                exact = true;
                continue;
            }
            const double objective = glp_get_obj_val(lp);
            if (objective < best * (1.0 - 1e-12)) {
                best = objective;
                stalled = 0;
            } else if (++stalled > kStalled) {
                if (exact) break;
                exact = true;
                stalled = 0;
            }
            for (int r = 1; r <= d; ++r) u[static_cast<std::size_t>(r) - 1] = glp_get_row_dual(lp, r);
            const double offset = glp_get_row_dual(lp, d + 1);
            // The support point farthest along the duals' direction prices
            // out best; when it does not improve, the master is optimal.
            const std::size_t columnsBefore = orders_.size();
            const double along = AddSupportPoint(u);
            if (along + offset > (exact ? kImprovingExact : kImproving)) continue;
            RemoveLastColumn(columnsBefore);
            Membership answer;
            if (objective <= kFeasible) {
                answer.lambda = Lambda();
                if (InsideHolds(cloud_, weights_, answer.lambda, kInsideTolerance, &answer.residual)) {
                    answer.verdict = Verdict::kInside;
                    return answer;
                }
            } else if (OutsideHolds(cloud_, weights_, u)) {
                answer.verdict = Verdict::kOutside;
                answer.direction = u;
                return answer;
            }
            // The double-precision master could not be confirmed: solve it
            // exactly from its basis, and price once more.
            if (exact) break;
            exact = true;
        }
        return {};
    }

private:
    void RemoveLastColumn(std::size_t keep) {
        if (orders_.size() == keep) return;
        glp_prob* lp = problem_.get();
        int index[2] = {0, glp_get_num_cols(lp)};
        glp_del_cols(lp, 1, index);
        orders_.pop_back();
    }

    // lambda_i: the weight each support point in the master's solution
    // gives data point i, mixed by the solution.
    std::vector<double> Lambda() const {
        glp_prob* lp = problem_.get();
        std::vector<double> lambda(static_cast<std::size_t>(cloud_.count), 0.0);
        double total = 0.0;
        std::vector<double> mix(orders_.size());
        for (std::size_t c = 0; c < orders_.size(); ++c) {
            mix[c] = std::max(0.0, glp_get_col_prim(lp, artificials_ + 1 + static_cast<int>(c)));
            total += mix[c];
        }
        if (!(total > 0.0)) return lambda;
        for (std::size_t c = 0; c < orders_.size(); ++c) {
            if (mix[c] == 0.0) continue;
            const double share = mix[c] / total;
            const std::vector<int>& order = orders_[c];
            for (std::size_t k = 0; k < order.size(); ++k) {
                lambda[static_cast<std::size_t>(order[k])] += share * weights_[k];
            }
        }
        return lambda;
    }

    const CentredCloud& cloud_;
    const std::vector<double>& weights_;
    LpProblem problem_;
    int artificials_ = 0;
    std::vector<std::vector<int>> orders_;
    SortedProjections projections_;
};

}  // namespace

Membership TestMembership(const CentredCloud& cloud, const std::vector<double>& weights) {
    Master master(cloud, weights);
    return master.Run();
}

}  // namespace quorvel::depth
