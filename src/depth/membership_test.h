#pragma once
// Whether 0 lies in the region of given weights over a centred cloud, by
// column generation: a small master program (d + 1 rows) over points of the
// region, one per ordering of the data, whose duals give a direction in
// which the next support point is found by sorting the projections. Its
// answer comes with a certificate that has passed its check.
#include <memory>
#include <vector>
#include "depth/centred_cloud.h"
#include "depth/exact_inside.h"

namespace quorvel::depth {

enum class Verdict { kInside, kOutside, kUncertified };

struct Membership {
    Verdict verdict = Verdict::kUncertified;
    std::vector<double> lambda;     // kInside: weights on the data points
    double residual = 0.0;          // kInside: how far their sum lies from 0
    std::vector<double> direction;  // kOutside: u with h(u) < 0
};

// Tests one point (one centred cloud) against several regions in turn: the
// orderings found for one region give points of every other, so each test
// starts from the master of the one before.
class MembershipSolver {
public:
    explicit MembershipSolver(const CentredCloud& cloud);
    ~MembershipSolver();
    MembershipSolver(const MembershipSolver&) = delete;
    MembershipSolver& operator=(const MembershipSolver&) = delete;

    // `weights` ascending, one per data point; they must outlive the call
    // only. With `deepest`, an outside answer waits for the master's optimum,
    // whose direction is the one in which 0 lies farthest beyond the region
    // (as the master measures it); otherwise the first direction that
    // shows it outside is taken. With `exact` (integers in the ratios of the
    // region's weights as defined), an inside answer is one decided in
    // exact arithmetic for those; without, one within kInsideTolerance.
    Membership Test(const std::vector<double>& weights, bool deepest = false, const IntegerWeights* exact = nullptr);

private:
    class Master;
    std::unique_ptr<Master> master_;
};

// One test on its own.
Membership TestMembership(const CentredCloud& cloud, const std::vector<double>& weights,
                          const IntegerWeights* exact = nullptr);

}  // namespace quorvel::depth
