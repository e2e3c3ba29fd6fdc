#include "depth/depth_search.h"

#include <algorithm>
#include <limits>
#include <utility>
#include "depth/certificate_checks.h"
#include "depth/exact_support.h"
#include "depth/level_bounds.h"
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
// Exact tests of levels at and below the search's lower bound.
constexpr int kConfirmSteps = 60;

// The bottom sums' bounds of one level, reused.
struct LevelScratch {
    std::vector<double> low;
    std::vector<double> high;
};

// A proven upper bound on the support function of the level's region in
// the direction of the projections: below 0 where the direction shows x
// outside.
double Margin(Notion notion, double level, const SortedProjections& projections, LevelScratch& scratch) {
    BottomSumBounds(notion, level, static_cast<int>(projections.values.size()), scratch.low, scratch.high);
    return SupportUpperBound(projections, scratch.low);
}

// Narrows [low, high] (the margin at least 0 at low, below 0 at high) to
// within a fifth of the gap around the level where the margin crosses 0:
// regula falsi with the Illinois step (the margin is smooth in alpha), with
// halving where it stalls. False (and nothing changed) where the margin at
// high is not below 0.
bool LowestBeyond(Notion notion, const SortedProjections& projections, LevelScratch& scratch, double& low,
                  double& high) {
    double atLow = Margin(notion, low, projections, scratch);
    double atHigh = Margin(notion, high, projections, scratch);
    if (!(atHigh < 0.0)) return false;
    if (!(atLow >= 0.0)) {
        high = low;
        return true;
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
        const double at = Margin(notion, next, projections, scratch);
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
    return true;
}

// Whether the direction shows x outside the region of the level, proven.
bool ProvenOutside(Notion notion, double level, const CentredCloud& cloud, const std::vector<double>& direction,
                   SortedProjections& projections) {
    ProjectAndSort(cloud, direction.data(), projections);
    return OutsideAtLevel(notion, level, projections);
}

IntegerWeights Ones(int n) { return IntegerWeights(static_cast<std::size_t>(n), 1); }

struct Bounds {
    PointAnswer answer;
    bool done = false;
};

// The hull and the mean, which settle the depth of points outside the
// hull (0) and at the mean (1, decided exactly); otherwise the depth lies
// between 0 and 1, and the direction of the mean's test is the first step.
Bounds Ends(MembershipSolver& solver, const std::vector<double>& hull, const std::vector<double>& mean) {
    Bounds bounds;
    PointAnswer& a = bounds.answer;
    Membership inHull = solver.Test(hull);
    if (inHull.verdict == Verdict::kUncertified) {
        bounds.done = true;
        return bounds;
    }
    if (inHull.verdict == Verdict::kOutside) {
        // The hull's weights (all on the last position) are exact.
        a = PointAnswer{true, 0.0, 0.0, 0.0, {}, 0.0, 0.0, std::move(inHull.direction)};
        bounds.done = true;
        return bounds;
    }
    a.lambda = std::move(inHull.lambda);
    a.residual = inHull.residual;
    const IntegerWeights equal = Ones(static_cast<int>(mean.size()));
    Membership atMean = solver.Test(mean, /*deepest=*/true, &equal);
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

// Whether x lies in the region of m: first for the weights mixed a little
// with equal ones, whose region the region of m is proven to hold and whose
// integers are short; where that does not show x inside, for the binomial
// weights themselves, whose integers are long.
Membership ConfirmEch(MembershipSolver& solver, int m, int n, std::vector<double>& weights) {
    EchWeightsOf(m, n, weights);
    const double share = 16.0 * n * (n * std::numeric_limits<double>::epsilon());
    std::vector<double> mixed = weights;
    for (double& w : mixed) w = std::max((1.0 - share) * w + share / n, kSmallestWeight);
    if (share < 1e-3 && RegionHolds(Notion::kEch, m, mixed)) {
        const IntegerWeights exact = IntegersOf(mixed);
        Membership test = solver.Test(mixed, /*deepest=*/true, &exact);
        if (test.verdict == Verdict::kInside) return test;
    }
    const IntegerWeights exact = EchIntegers(m, n);
    return solver.Test(weights, /*deepest=*/true, &exact);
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
    // x lies in the region of mInside (within the double master's
    // tolerance until confirmed) and outside that of mOutside (proven; a
    // larger m gives a larger region).
    int mInside = n;
    int mOutside = 1;
    SortedProjections projections;
    LevelScratch scratch;
    while (mOutside + 1 < mInside) {
        // The largest m below mInside that the direction still puts x
        // outside of.
        ProjectAndSort(cloud, a.direction.data(), projections);
        int low = mOutside;
        int high = mInside;
        while (high - low > 1) {
            const int m = low + (high - low) / 2;
            (Margin(Notion::kEch, m, projections, scratch) < 0.0 ? low : high) = m;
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
            if (!ProvenOutside(Notion::kEch, mOutside + 1, cloud, next.direction, projections)) return {};
            mOutside += 1;
            a.direction = std::move(next.direction);
        }
    }
    // Confirm mInside exactly (C(i, m - 1) as integers); where x lies just
    // outside its region, the next larger regions are tested.
    for (int step = 0;; ++step) {
        if (step == kConfirmSteps) return {};
        if (mInside > n) {
            // Outside the hull: depth 0.
            a.lambda.clear();
            a.residual = 0.0;
            mInside = 0;
            break;
        }
        Membership test = ConfirmEch(solver, mInside, n, weights);
        if (test.verdict == Verdict::kInside) {
            a.lambda = std::move(test.lambda);
            a.residual = test.residual;
            break;
        }
        if (test.verdict != Verdict::kOutside ||
            !ProvenOutside(Notion::kEch, mInside, cloud, test.direction, projections)) {
            return {};
        }
        mOutside = mInside;
        ++mInside;
        a.direction = std::move(test.direction);
    }
    // The depths of ECH are 1/m: below 1/mOutside means at most 1/mInside.
    a.certified = true;
    a.value = mInside == 0 ? 0.0 : 1.0 / mInside;
    a.upper = a.value;
    a.lowerAlpha = a.value;
    a.upperAlpha = 1.0 / mOutside;
    return a;
}

// The search's bounds: x lies in the region of `lower` (proven, or only
// within the double master's tolerance), and outside that of `upper` and
// above (proven).
struct Bracket {
    double lower = 0.0;
    double upper = 1.0;
};

// Moves the lower bound to a level at which x is proven inside, by exact
// tests at the search's lower bound and, where x lies just outside its
// region, below it; the upper bound falls where they prove x outside.
// Returns the proven lower level, with its lambda in `a`.
double Confirm(Notion notion, const CentredCloud& cloud, MembershipSolver& solver, Bracket& bracket,
               PointAnswer& a) {
    const int n = cloud.count;
    double proven = 0.0;  // every depth is at least 0
    if (bracket.lower <= 0.0) return proven;
    std::vector<double> weights;
    SortedProjections projections;
    double test = bracket.lower;
    double below = std::max(bracket.upper - bracket.lower, kAlphaGap);
    for (int step = 0; step < kConfirmSteps && bracket.upper - proven > kAlphaGap; ++step) {
        WeightsAt(notion, test, n, weights);
        for (double& w : weights) w = std::max(w, kSmallestWeight);
        const IntegerWeights exact = IntegersOf(weights);
        Membership m = solver.Test(weights, /*deepest=*/true, &exact);
        bool inside = false;
        if (m.verdict == Verdict::kInside) {
            const double level = LevelHolding(notion, test, weights);
            if (level > proven) {
                proven = level;
                a.lambda = std::move(m.lambda);
                a.residual = m.residual;
                inside = true;
            }
        } else if (m.verdict == Verdict::kOutside && ProvenOutside(notion, test, cloud, m.direction, projections)) {
            bracket.upper = test;
            a.direction = std::move(m.direction);
        }
        if (bracket.upper - proven <= kAlphaGap) break;
        if (proven > 0.0) {
            // Halve the proven bracket; a level that settles nothing moves
            // the next test nearer the proven lower bound.
            test = inside || test >= bracket.upper ? 0.5 * (proven + bracket.upper) : 0.5 * (proven + test);
        } else {
            below *= 4.0;
            test = std::max(0.0, bracket.upper - below);
            if (test <= 0.0) break;
        }
    }
    return proven;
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
    double lo = 0.0;  // x lies in its region (within the master's tolerance)
    double hi = 1.0;  // the direction puts x outside its region and above
    bool fresh = true;
    double retreat = 0.0;  // how far below hi to test, after unsettled levels
    int unsettled = 0;
    SortedProjections projections;
    LevelScratch scratch;
    for (int step = 0; step < kSteps && hi - lo > kAlphaGap; ++step) {
        double test = 0.5 * (lo + hi);
        if (fresh) {
            // The lowest level the direction still shows x outside of.
            ProjectAndSort(cloud, a.direction.data(), projections);
            double low = lo;
            double high = hi;
            if (LowestBeyond(notion, projections, scratch, low, high)) hi = high;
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
            // The next step proves the level (or the lowest one the
            // direction shows x outside of) on the direction's projections.
            a.direction = std::move(next.direction);
            fresh = true;
            retreat = 0.0;
        }
    }
    Bracket bracket{lo, hi};
    const double proven = Confirm(notion, cloud, solver, bracket, a);
    if (proven == 0.0 && bracket.upper > 0.0 && !a.direction.empty()) {
        // Every weight of these notions is positive above alpha 0: a point
        // on the hull's boundary lies in no region but the hull.
        ExactCloud exact;
        exact.CentreOn(cloud.data, cloud.count, cloud.dimension, cloud.x);
        if (ExactlySupporting(exact, a.direction)) bracket.upper = 0.0;
    }
    if (bracket.upper - proven > kWidestGap) return {};
    a.certified = true;
    a.value = proven;
    a.upper = bracket.upper;
    a.lowerAlpha = proven;
    a.upperAlpha = bracket.upper;
    return a;
}

}  // namespace

PointAnswer SearchDepth(Notion notion, const CentredCloud& cloud) {
    return notion == Notion::kEch ? SearchEch(cloud) : SearchContinuous(notion, cloud);
}

PointAnswer MembershipOf(const CentredCloud& cloud, const RegionLevel& region, const IntegerWeights& integers) {
    Membership test = TestMembership(cloud, region.weights, &integers);
    PointAnswer a;
    if (test.verdict == Verdict::kUncertified) return a;
    // The master's weights are the region's divided by their sum in double:
    // the direction is checked on the region's own.
    if (test.verdict == Verdict::kOutside && !OutsideHolds(cloud, region.exact, test.direction)) return a;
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
