#include "depth/depth_search.h"

#include <algorithm>
#include <utility>
#include "depth/membership_test.h"
#include "depth/support_function.h"

namespace quorvel::depth {

namespace {

// The certified bounds of a continuous notion's depth end this close.
constexpr double kAlphaGap = 1e-9;
// Where levels near the depth cannot be settled, bounds this far apart are
// still given (with the upper one).
constexpr double kWidestGap = 1e-6;
constexpr int kSteps = 200;
constexpr int kUnsettled = 12;

// Whether u shows x outside the region of the weights: h(u) with its
// rounding bound below 0, from u's sorted projections.
bool Beyond(const SortedProjections& projections, const std::vector<double>& weights) {
    const BoundedValue h = WeightedSum(projections, weights);
    return h.value + h.error < 0.0;
}

// How far the direction's support function (with its rounding bound) lies
// above 0 at a level: below 0 where the direction shows x outside.
double Margin(Notion notion, double alpha, const SortedProjections& projections, std::vector<double>& weights) {
    WeightsAt(notion, alpha, static_cast<int>(projections.values.size()), weights);
    const BoundedValue h = WeightedSum(projections, weights);
    return h.value + h.error;
}

// Narrows [low, high] (the margin at least 0 at low, below 0 at high) to
// within a fifth of the gap around the level where the margin crosses 0:
// regula falsi with the Illinois step (the margin is smooth in alpha), with
// halving where it stalls.
void LowestBeyond(Notion notion, const SortedProjections& projections, std::vector<double>& weights, double& low,
                  double& high) {
    double atLow = Margin(notion, low, projections, weights);
    double atHigh = Margin(notion, high, projections, weights);
    if (!(atHigh < 0.0)) return;
    if (!(atLow >= 0.0)) {
        high = low;
        return;
    }
    int side = 0;
    while (high - low > 0.2 * kAlphaGap) {
        double next = high - atHigh * (high - low) / (atHigh - atLow);
        // Keep the step inside the bracket and a little off its ends, so
        // that a step that lands next to the crossing brackets it from the
        // far side too (a guard of a share of the width would turn the
        // superlinear steps near the end into halvings).
        const double width = high - low;
        const double margin = std::min(0.25 * width, 0.1 * kAlphaGap);
        if (!(next == next)) next = 0.5 * (low + high);
        next = std::clamp(next, low + margin, high - margin);
        const double at = Margin(notion, next, projections, weights);
        if (at < 0.0) {
            high = next;
            atHigh = at;
            if (side == -1) atLow *= 0.5;
            side = -1;
        } else {
            low = next;
            atLow = at;
            if (side == 1) atHigh *= 0.5;
            side = 1;
        }
    }
}

struct Bounds {
    PointAnswer answer;
    bool done = false;
};

// The hull and the mean, which settle the depth of points outside the
// hull (0) and at the mean (1); otherwise the lower bound is the hull's.
Bounds Ends(MembershipSolver& solver, const std::vector<double>& hull, const std::vector<double>& mean) {
    Bounds bounds;
    PointAnswer& a = bounds.answer;
    Membership inHull = solver.Test(hull);
    if (inHull.verdict == Verdict::kUncertified) {
        bounds.done = true;
        return bounds;
    }
    if (inHull.verdict == Verdict::kOutside) {
        a = PointAnswer{true, 0.0, 0.0, 0.0, {}, 0.0, 0.0, std::move(inHull.direction)};
        bounds.done = true;
        return bounds;
    }
    a.lambda = std::move(inHull.lambda);
    a.residual = inHull.residual;
    Membership atMean = solver.Test(mean, /*deepest=*/true);
    if (atMean.verdict == Verdict::kUncertified) {
        bounds.done = true;
        a = PointAnswer{};
        return bounds;
    }
    if (atMean.verdict == Verdict::kInside) {
        a = PointAnswer{true, 1.0, 1.0, 1.0, std::move(atMean.lambda), atMean.residual, 1.0, {}};
        bounds.done = true;
        return bounds;
    }
    a.upperAlpha = 1.0;
    a.direction = std::move(atMean.direction);
    return bounds;
}

PointAnswer SearchEch(const CentredCloud& cloud) {
    const int n = cloud.count;
    std::vector<double> weights;
    std::vector<double> hull;
    std::vector<double> mean;
    EchWeightsOf(n, n, hull);
    EchWeightsOf(1, n, mean);
    MembershipSolver solver(cloud);
    Bounds bounds = Ends(solver, hull, mean);
    if (bounds.done) return bounds.answer;
    PointAnswer& a = bounds.answer;
    // x lies in the region of mInside and outside that of mOutside (a
    // larger m gives a larger region).
    int mInside = n;
    int mOutside = 1;
    SortedProjections projections;
    while (mOutside + 1 < mInside) {
        // The largest m below mInside that the direction still puts x
        // outside of.
        ProjectAndSort(cloud, a.direction.data(), projections);
        int low = mOutside;
        int high = mInside;
        while (high - low > 1) {
            const int m = low + (high - low) / 2;
            EchWeightsOf(m, n, weights);
            (Beyond(projections, weights) ? low : high) = m;
        }
        mOutside = low;
        if (mOutside + 1 == mInside) break;
        EchWeightsOf(mOutside + 1, n, weights);
        Membership next = solver.Test(weights, /*deepest=*/true);
        if (next.verdict == Verdict::kUncertified) return {};
        if (next.verdict == Verdict::kInside) {
            mInside = mOutside + 1;
            a.lambda = std::move(next.lambda);
            a.residual = next.residual;
        } else {
            mOutside += 1;
            a.direction = std::move(next.direction);
        }
    }
    // The depths of ECH are 1/m: below 1/mOutside means at most 1/mInside.
    a.certified = true;
    a.value = 1.0 / mInside;
    a.upper = a.value;
    a.lowerAlpha = a.value;
    a.upperAlpha = 1.0 / mOutside;
    return a;
}

PointAnswer SearchContinuous(Notion notion, const CentredCloud& cloud) {
    const int n = cloud.count;
    std::vector<double> weights;
    std::vector<double> hull;
    std::vector<double> mean;
    WeightsAt(notion, 0.0, n, hull);
    WeightsAt(notion, 1.0, n, mean);
    MembershipSolver solver(cloud);
    Bounds bounds = Ends(solver, hull, mean);
    if (bounds.done) return bounds.answer;
    PointAnswer& a = bounds.answer;
    double lo = 0.0;  // x lies in its region
    double hi = 1.0;  // the direction puts x outside its region and above
    bool fresh = true;
    double retreat = 0.0;  // how far below hi to test, after unsettled levels
    int unsettled = 0;
    SortedProjections projections;
    for (int step = 0; step < kSteps && hi - lo > kAlphaGap; ++step) {
        double test = 0.5 * (lo + hi);
        if (fresh) {
            // The lowest level the direction still shows x outside of.
            ProjectAndSort(cloud, a.direction.data(), projections);
            double low = lo;
            double high = hi;
            LowestBeyond(notion, projections, weights, low, high);
            hi = high;
            if (hi - lo <= kAlphaGap) break;
            // Just below it, unless that barely moves from the lower bound;
            // half the final gap below, so that a point inside is inside by
            // a margin its certificate in double can show.
            if (low - lo > 0.1 * (hi - lo)) test = std::min(low, hi - 0.5 * kAlphaGap);
        }
        if (retreat > 0.0) test = std::max(0.5 * (lo + hi), hi - retreat);
        WeightsAt(notion, test, n, weights);
        Membership next = solver.Test(weights, /*deepest=*/true);
        if (next.verdict == Verdict::kUncertified) {
            // A level too close to the region's boundary at x for either
            // certificate: try one farther below the upper bound.
            if (++unsettled > kUnsettled) break;
            retreat = std::max(4.0 * (hi - test), retreat * 4.0);
            continue;
        }
        if (next.verdict == Verdict::kInside) {
            lo = test;
            a.lambda = std::move(next.lambda);
            a.residual = next.residual;
            fresh = false;
            retreat = 0.0;
        } else {
            hi = test;
            a.direction = std::move(next.direction);
            fresh = true;
            retreat = 0.0;
        }
    }
    if (hi - lo > kWidestGap) return {};
    a.certified = true;
    a.value = lo;
    a.upper = hi;
    a.lowerAlpha = lo;
    a.upperAlpha = hi;
    return a;
}

}  // namespace

PointAnswer SearchDepth(Notion notion, const CentredCloud& cloud) {
    return notion == Notion::kEch ? SearchEch(cloud) : SearchContinuous(notion, cloud);
}

PointAnswer MembershipOf(const CentredCloud& cloud, const std::vector<double>& weights) {
    Membership test = TestMembership(cloud, weights);
    PointAnswer a;
    if (test.verdict == Verdict::kUncertified) return a;
    a.certified = true;
    if (test.verdict == Verdict::kInside) {
        a.value = 1.0;
        a.lambda = std::move(test.lambda);
        a.residual = test.residual;
    } else {
        a.value = 0.0;
        a.direction = std::move(test.direction);
    }
    return a;
}

}  // namespace quorvel::depth
