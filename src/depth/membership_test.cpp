#include "depth/membership_test.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "depth/certificate_checks.h"
#include "depth/exact_inside.h"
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
// Numerical failures of the double simplex in one test before every
// further round is solved exactly.
constexpr int kFailures = 3;
// Columns kept from one test to the next; beyond, the master starts anew
// from the columns of its last basis.
constexpr std::size_t kColumnLimit = 64;

}  // namespace

class MembershipSolver::Master {
public:
    explicit Master(const CentredCloud& cloud) : cloud_(cloud) { Build(); }

    Membership Test(const std::vector<double>& weights, bool deepest, const IntegerWeights* exact) {
        weights_ = &weights;
        exact_ = exact;
        if (orders_.size() > kColumnLimit) KeepBasicColumns();
        // The orderings found so far give points of this region too.
        for (std::size_t c = 0; c < orders_.size(); ++c) SetColumn(artificials_ + 1 + static_cast<int>(c), orders_[c]);
        const int d = cloud_.dimension;
        if (orders_.empty()) {
            std::vector<double> u(static_cast<std::size_t>(d), 0.0);
            for (int j = 0; j < d; ++j) {
                for (const double sign : {1.0, -1.0}) {
                    u.assign(static_cast<std::size_t>(d), 0.0);
                    u[static_cast<std::size_t>(j)] = sign;
                    AddSupportPoint(u);
                }
            }
        }
        return Run(deepest);
    }

private:
    void Build() {
        const int d = cloud_.dimension;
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

    // The point of the region of the current weights that belongs to an
    // ordering, written into `column`.
    void SetColumn(int column, const std::vector<int>& order) {
        const int d = cloud_.dimension;
        point_.assign(static_cast<std::size_t>(d), 0.0);
        const std::vector<double>& w = *weights_;
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (w[k] == 0.0) continue;
            const double* z = cloud_.Row(order[k]);
            for (int j = 0; j < d; ++j) point_[static_cast<std::size_t>(j)] += w[k] * z[j];
        }
        index_.resize(static_cast<std::size_t>(d) + 2);
        value_.resize(static_cast<std::size_t>(d) + 2);
        for (int j = 0; j < d; ++j) {
            index_[static_cast<std::size_t>(j) + 1] = j + 1;
            value_[static_cast<std::size_t>(j) + 1] = point_[static_cast<std::size_t>(j)];
        }
        index_[static_cast<std::size_t>(d) + 1] = d + 1;
        value_[static_cast<std::size_t>(d) + 1] = 1.0;
        glp_set_mat_col(problem_.get(), column, d + 1, index_.data(), value_.data());
    }

    // Adds the support point in direction u; returns u . point, its
    // support function there.
    double AddSupportPoint(const std::vector<double>& u) {
        ProjectAndSort(cloud_, u.data(), projections_);
        std::vector<int> order(static_cast<std::size_t>(cloud_.count));
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = projections_.values[k].second;
        glp_prob* lp = problem_.get();
        const int column = glp_add_cols(lp, 1);
        SetColumn(column, order);
        glp_set_col_bnds(lp, column, GLP_LO, 0.0, 0.0);
        orders_.push_back(std::move(order));
        double along = 0.0;
        for (std::size_t j = 0; j < u.size(); ++j) along += u[j] * point_[j];
        return along;
    }

    void RemoveLastColumn() {
        glp_prob* lp = problem_.get();
        int index[2] = {0, glp_get_num_cols(lp)};
        glp_del_cols(lp, 1, index);
        orders_.pop_back();
    }

    void KeepBasicColumns() {
        glp_prob* lp = problem_.get();
        std::vector<int> remove{0};
        std::vector<std::vector<int>> kept;
        for (std::size_t c = 0; c < orders_.size(); ++c) {
            const int column = artificials_ + 1 + static_cast<int>(c);
            if (glp_get_col_stat(lp, column) == GLP_BS) {
                kept.push_back(std::move(orders_[c]));
            } else {
                remove.push_back(column);
            }
        }
        if (remove.size() > 1) glp_del_cols(lp, static_cast<int>(remove.size()) - 1, remove.data());
        orders_ = std::move(kept);
    }

    Membership Run(bool deepest) {
        const int d = cloud_.dimension;
        glp_prob* lp = problem_.get();
        std::vector<double> u(static_cast<std::size_t>(d), 0.0);
        bool exact = false;
        const int rounds = 400 + 100 * d;
        double best = std::numeric_limits<double>::infinity();
        int stalled = 0;
        int failures = 0;
        bool exactRound = false;  // this round's master was solved exactly
        bool refused = false;     // the exact check refused a nearly feasible master
        for (int round = 0; round < rounds; ++round) {
            // The double simplex may fail numerically on nearly equal
            // columns: from the rows' own basis it usually succeeds; if not,
            // this round is solved exactly, and the following ones in double
            // again unless that keeps happening.
            bool solved = SolveLp(lp, exact);
            if (!solved && !exact) {
                glp_std_basis(lp);
                solved = SolveLp(lp, false);
                if (!solved) {
                    solved = SolveLp(lp, true);
                    if (++failures >= kFailures) exact = true;
                    if (solved) exactRound = true;
                }
            }
            if (!solved) break;
            const double objective = glp_get_obj_val(lp);
            if (objective < best * (1.0 - 1e-12)) {
                best = objective;
                stalled = 0;
            } else if (++stalled > kStalled) {
                if (exact) break;
                exact = true;
                stalled = 0;
            }
            // A nearly feasible master may already give a lambda that
            // checks, optimal or not.
            if (objective <= kFeasible && (!refused || exact)) {
                Membership answer;
                if (exact_ != nullptr) {
                    // Exactly: once refused, again only when the master is
                    // solved exactly, for the check is dear.
                    refused = !ExactAnswer(answer);
                    if (!refused) return answer;
                } else {
                    answer.lambda = Lambda();
                    if (InsideHolds(cloud_, *weights_, answer.lambda, kInsideTolerance, &answer.residual)) {
                        answer.verdict = Verdict::kInside;
                        return answer;
                    }
                }
            }
            for (int r = 1; r <= d; ++r) u[static_cast<std::size_t>(r) - 1] = glp_get_row_dual(lp, r);
            const double offset = glp_get_row_dual(lp, d + 1);
            // The support point farthest along the duals' direction prices
            // out best; when it does not improve, the master is optimal.
            const double along = AddSupportPoint(u);
            const bool roundExact = exact || exactRound;
            exactRound = false;
            const bool optimal = along + offset <= (roundExact ? kImprovingExact : kImproving);
            if (optimal) RemoveLastColumn();
            if (along < 0.0 && (optimal || !deepest) && Beyond()) {
                if (!optimal) RemoveLastColumn();
                Membership answer;
                answer.verdict = Verdict::kOutside;
                answer.direction = u;
                return answer;
            }
            if (!optimal) continue;
            // Optimal, yet neither certificate holds: solve the master
            // exactly from its basis (its other columns dropped, which makes
            // the rational arithmetic far cheaper), and price once more.
            if (roundExact) break;
            KeepBasicColumns();
            exact = true;
        }
        // No optimum (the master stalled on degenerate columns): the last
        // direction may still show 0 outside.
        Membership answer;
        if (OutsideHolds(cloud_, *weights_, u)) {
            answer.verdict = Verdict::kOutside;
            answer.direction = u;
        }
        return answer;
    }

    // Whether a convex combination of the master's columns in its solution
    // (basic or positive) is exactly 0 for the exact weights; the inside
    // answer with lambda from that combination.
    bool ExactAnswer(Membership& answer) {
        glp_prob* lp = problem_.get();
        std::vector<const std::vector<int>*> candidates;
        std::vector<std::size_t> columns;
        for (std::size_t c = 0; c < orders_.size(); ++c) {
            const int column = artificials_ + 1 + static_cast<int>(c);
            if (glp_get_col_stat(lp, column) == GLP_BS || glp_get_col_prim(lp, column) > 0.0) {
                candidates.push_back(&orders_[c]);
                columns.push_back(c);
            }
        }
        if (!exactCloudReady_) {
            exactCloud_.CentreOn(cloud_.data, cloud_.count, cloud_.dimension, cloud_.x);
            exactCloudReady_ = true;
        }
        std::vector<double> found;
        if (!ExactlyInside(exactCloud_, *exact_, candidates, found)) return false;
        std::vector<double> mix(orders_.size(), 0.0);
        for (std::size_t k = 0; k < columns.size(); ++k) mix[columns[k]] = found[k];
        answer.lambda = Mixed(mix);
        InsideHolds(cloud_, *weights_, answer.lambda, kInsideTolerance, &answer.residual);
        answer.verdict = Verdict::kInside;
        return true;
    }

    // Whether the direction last priced shows 0 outside the region: the
    // check of OutsideHolds on the projections already sorted for it.
    bool Beyond() const {
        const BoundedValue h = WeightedSum(projections_, *weights_);
        return std::isfinite(h.value) && h.value + h.error < 0.0;
    }

    // lambda_i: the weight each ordering in the master's solution gives
    // data point i, mixed by the solution.
    std::vector<double> Lambda() const {
        glp_prob* lp = problem_.get();
        std::vector<double> mix(orders_.size());
        for (std::size_t c = 0; c < orders_.size(); ++c) {
            mix[c] = std::max(0.0, glp_get_col_prim(lp, artificials_ + 1 + static_cast<int>(c)));
        }
        return Mixed(mix);
    }

    // lambda_i for given shares of the orderings.
    std::vector<double> Mixed(const std::vector<double>& mix) const {
        const std::vector<double>& w = *weights_;
        std::vector<double> lambda(static_cast<std::size_t>(cloud_.count), 0.0);
        double total = 0.0;
        for (const double share : mix) total += share;
        if (!(total > 0.0)) return lambda;
        for (std::size_t c = 0; c < orders_.size(); ++c) {
            if (mix[c] == 0.0) continue;
            const double share = mix[c] / total;
            const std::vector<int>& order = orders_[c];
            for (std::size_t k = 0; k < order.size(); ++k) lambda[static_cast<std::size_t>(order[k])] += share * w[k];
        }
        return lambda;
    }

    const CentredCloud& cloud_;
    const std::vector<double>* weights_ = nullptr;
    const IntegerWeights* exact_ = nullptr;
    ExactCloud exactCloud_;
    bool exactCloudReady_ = false;
    LpProblem problem_;
    int artificials_ = 0;
    std::vector<std::vector<int>> orders_;
    SortedProjections projections_;
    std::vector<double> point_;
    std::vector<int> index_;
    std::vector<double> value_;
};

MembershipSolver::MembershipSolver(const CentredCloud& cloud) : master_(std::make_unique<Master>(cloud)) {}
MembershipSolver::~MembershipSolver() = default;

Membership MembershipSolver::Test(const std::vector<double>& weights, bool deepest, const IntegerWeights* exact) {
    return master_->Test(weights, deepest, exact);
}

Membership TestMembership(const CentredCloud& cloud, const std::vector<double>& weights,
                          const IntegerWeights* exact) {
    MembershipSolver solver(cloud);
    return solver.Test(weights, false, exact);
}

}  // namespace quorvel::depth
