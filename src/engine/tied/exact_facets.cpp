#include "engine/tied/exact_facets.h"

#include "quorvel/region.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>
#include "engine/numerics/exact_arithmetic.h"
#include "engine/tied/tied_merge.h"

using exact::Integer;
using exact::Row;

namespace {

// Whether a normal lies in the upper half of the circle (angle in [0, pi)).
bool UpperHalf(const Row& u) { return u[1] > 0 || (u[1] == 0 && u[0] > 0); }

// Whether u comes before v by angle from the positive first axis.
bool BeforeByAngle(const Row& u, const Row& v) {
    const bool uUpper = UpperHalf(u);
    const bool vUpper = UpperHalf(v);
    if (uUpper != vUpper) return uUpper;
    return u[0] * v[1] - u[1] * v[0] > 0;
}

// The data and the scratch that orders along directions share.
struct Orders {
    const std::vector<Row>& points;
    const std::vector<double>& inDouble;
    const std::vector<long long>& small;
    long long largest;  // LargestMagnitude(small)
    std::vector<double> approximate;
    // One entry per point, clear between uses (SamePoint).
    std::vector<unsigned char> marks;

    // `order` sorted exactly by projection on `first`, ties broken by the
    // projection on `second`; it may start nearly sorted.
    void Along(const Row& first, const Row& second, std::vector<int>& order) {
        const double apart = exact::ApproximateProjections(inDouble, first, approximate);
        exact::SortNearlySorted(order, approximate);
        const exact::ExactProjection along(points, small, first, largest);
        const exact::ExactProjection across(points, small, second, largest);
        auto before = [&](int a, int b) {
            const int c = along.Compare(a, b);
            return c < 0 || (c == 0 && across.Compare(a, b) < 0);
        };
        const std::size_t n = order.size();
        for (std::size_t i = 0; i < n;) {
            std::size_t e = i + 1;
            while (e < n && !(approximate[static_cast<std::size_t>(order[e])] -
                                  approximate[static_cast<std::size_t>(order[e - 1])] >
                              apart))
                ++e;
            if (e - i >= 2)
                exact::StableSortRun(order.begin() + static_cast<std::ptrdiff_t>(i),
                                     order.begin() + static_cast<std::ptrdiff_t>(e), before);
            i = e;
        }
    }
};

// Whether two orders give the region the same point: each run of equal
// weights receives the same points. Compared by index first, each run's
// differing positions marked in `marks` (one entry per point, all clear
// before and after); points that only one of them gives a run must then be
// repeated points, equal as coordinates to those the other gives it.
bool SamePoint(const std::vector<Row>& points, std::vector<unsigned char>& marks, const std::vector<float>& w,
               const std::vector<int>& a, const std::vector<int>& b) {
    const std::size_t n = a.size();
    marks.resize(points.size(), 0);
    std::vector<int> fromA;
    std::vector<int> onlyB;
    std::vector<Row> rowsA;
    std::vector<Row> rowsB;
    constexpr unsigned char kInA = 1;
    constexpr unsigned char kInBoth = 2;
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1;
        while (end < n && !(w[end] > w[end - 1])) ++end;
        fromA.clear();
        onlyB.clear();
        for (std::size_t q = start; q < end; ++q) {
            if (a[q] == b[q]) continue;
            fromA.push_back(a[q]);
            marks[static_cast<std::size_t>(a[q])] = kInA;
        }
        for (std::size_t q = start; q < end; ++q) {
            if (a[q] == b[q]) continue;
            unsigned char& mark = marks[static_cast<std::size_t>(b[q])];
            if (mark == kInA) {
                mark = kInBoth;
            } else {
                onlyB.push_back(b[q]);
            }
        }
        rowsA.clear();
        for (int i : fromA) {
            unsigned char& mark = marks[static_cast<std::size_t>(i)];
            if (mark == kInA) rowsA.push_back(points[static_cast<std::size_t>(i)]);
            mark = 0;
        }
        if (!rowsA.empty() || !onlyB.empty()) {
            rowsB.clear();
            for (int i : onlyB) rowsB.push_back(points[static_cast<std::size_t>(i)]);
            std::sort(rowsA.begin(), rowsA.end());
            std::sort(rowsB.begin(), rowsB.end());
            if (rowsA != rowsB) return false;
        }
        start = end;
    }
    return true;
}

// Whether the edges of a plane region, given by their exact normals, meet
// one after the other around it: between two edges that follow each other
// by angle the region has one vertex, so the orders along the first edge's
// normal turned towards the second and along the second's turned back give
// the same point. An edge missing between them would separate the two.
bool ClosedPolygon(Orders& orders, const std::vector<float>& w, std::vector<Row> normals) {
    if (normals.size() < 3) return false;
    std::sort(normals.begin(), normals.end(), BeforeByAngle);
    const std::size_t n = orders.points.size();
    std::vector<int> towards(n);
    for (std::size_t i = 0; i < n; ++i) towards[i] = static_cast<int>(i);
    std::vector<int> back;
    for (std::size_t i = 0; i < normals.size(); ++i) {
        const Row& a = normals[i];
        const Row& b = normals[(i + 1) % normals.size()];
        orders.Along(a, b, towards);
        back = towards;
        orders.Along(b, a, back);
        if (!SamePoint(orders.points, orders.marks, w, towards, back)) return false;
        towards.swap(back);
    }
    return true;
}

// Neighbouring positions whose projections on a facet's normal differ by at
// most this fraction of their size count as level within rounding.
constexpr double kNearTie = 1e-5;
// A listed normal agrees with the exact one when every coordinate differs by
// at most this, a few units of single precision's last place.
constexpr double kNormalAgreement = 1e-6;

// What the exact check of one facet reads, and the scratch it lends the next.
struct FacetCheck {
    const std::vector<Point>& floats;  // the points as the facets were found on them
    const std::vector<Row>& points;    // their decimals, as integers
    const std::vector<float>& w;
    const std::vector<double>& inDouble;
    const std::vector<long long>& small;
    long long largest;  // LargestMagnitude(small)
    int d;
    int n;
    std::vector<double> approximate;
    std::vector<double> alongListed;
};

// The exact normal of facet f, oriented as its listed normal and reduced, so
// that one hyperplane has one exact normal; false when its tied points do
// not span a hyperplane exactly.
bool ExactNormalOf(FacetCheck& c, const Facet& f, Row& normal) {
    const int d = c.d;
    const int n = c.n;
    // The differences within the facet's tie groups, then those of
    // neighbouring positions level within rounding on the facet's
    // normal (the most nearly level first): d - 1 independent ones give
    // the exact normal. Groups come first because repeated points make
    // many pairs exactly level that say nothing of the normal, and a
    // pair only nearly level may then be taken before the true tie.
    std::vector<Row> rows;
    auto take = [&](int lower, int upper) {
        if (static_cast<int>(rows.size()) == d - 1) return;
        const Row& a = c.points[static_cast<std::size_t>(f.order[lower])];
        const Row& b = c.points[static_cast<std::size_t>(f.order[upper])];
        Row difference(static_cast<std::size_t>(d));
        bool zero = true;
        for (int k = 0; k < d; ++k) {
            difference[k] = b[k] - a[k];
            zero = zero && difference[k] == 0;
        }
        if (zero) return;
        std::vector<Row> trial = rows;
        trial.push_back(difference);
        if (exact::Eliminate(trial, d) == static_cast<int>(rows.size()) + 1) rows.push_back(std::move(difference));
    };
    for (std::size_t g = 0; g < f.groupStarts.size(); ++g)
        for (int q = f.groupStarts[g] + 1; q < f.groupStarts[g] + f.groupSizes[g]; ++q) take(f.groupStarts[g], q);
    if (static_cast<int>(rows.size()) < d - 1) {
        std::vector<double>& alongListed = c.alongListed;
        for (int i = 0; i < n; ++i) {
            const std::vector<float>& x = c.floats[static_cast<std::size_t>(f.order[i])].coordinates;
            double sum = 0.0;
            for (int k = 0; k < d; ++k) sum += static_cast<double>(f.normal.coordinates[k]) * x[k];
            alongListed[static_cast<std::size_t>(i)] = sum;
        }
        std::vector<std::pair<double, int>> pairs;  // (gap, lower position)
        double extent = 0.0;
        for (int i = 0; i + 1 < n; ++i) extent = std::max(extent, std::fabs(alongListed[i + 1] - alongListed[i]));
        for (int q = 0; q + 1 < n; ++q) {
            const double gap = std::fabs(alongListed[q + 1] - alongListed[q]);
            if (gap <= kNearTie * (std::fabs(alongListed[q]) + extent)) pairs.emplace_back(gap, q);
        }
        std::sort(pairs.begin(), pairs.end());
        for (const auto& pair : pairs) take(pair.second, pair.second + 1);
    }
    if (static_cast<int>(rows.size()) != d - 1) return false;
    normal = exact::CrossOf(rows, d);
    const std::vector<double> orientation(f.normal.coordinates.begin(), f.normal.coordinates.end());
    exact::ReduceAndOrient(normal, orientation);
    return true;
}

// Whether the listed normal of f is the exact one to single precision.
bool ListedNormalAgrees(const Facet& f, const Row& normal, int d) {
    double squares = 0.0;
    std::vector<double> unit(static_cast<std::size_t>(d));
    for (int k = 0; k < d; ++k) {
        unit[k] = normal[k].convert_to<double>();
        squares += unit[k] * unit[k];
    }
    const double length = std::sqrt(squares);
    for (int k = 0; k < d; ++k)
        if (!(std::fabs(unit[k] / length - f.normal.coordinates[k]) <= kNormalAgreement)) return false;
    return true;
}

// What fails of facet f's order along its exact normal: its tie groups
// level on it, and the order sorting the points exactly along it across
// every increase of the weights, with the points level there spanning the
// hyperplane; null when nothing does.
const char* OrderFailure(FacetCheck& c, const Facet& f, const Row& normal) {
    const int d = c.d;
    const int n = c.n;
    const std::vector<float>& w = c.w;
    // Projections in double decide wherever they are farther apart
    // than their rounding; exact comparisons decide the rest.
    const double apart = exact::ApproximateProjections(c.inDouble, normal, c.approximate);
    const exact::ExactProjection exactly(c.points, c.small, normal, c.largest);
    auto at = [&](int position) { return c.approximate[static_cast<std::size_t>(f.order[position])]; };
    // Every tie group is level on the normal.
    for (std::size_t g = 0; g < f.groupStarts.size(); ++g) {
        const int first = f.groupStarts[g];
        for (int q = first + 1; q < first + f.groupSizes[g]; ++q) {
            if (std::fabs(at(q) - at(first)) > apart || exactly.Compare(f.order[q], f.order[first]) != 0)
                return "a tie group that is not level on the facet's exact normal";
        }
    }
    // Across each increase of the weights, no lower position above an
    // upper one: for each run of equal weights, its highest point at
    // most the lowest of the next run (which chains to every later run).
    // Where the two are level, the points at that level in both runs
    // are a level set at different weights: rearranged, they move the
    // region's point within the hyperplane, so their differences must
    // span it, or the facet is a lower face seen at a nearby normal.
    std::vector<Row> spanning;
    auto addDifference = [&](int point, int base) {
        const Row& x = c.points[static_cast<std::size_t>(point)];
        const Row& o = c.points[static_cast<std::size_t>(base)];
        Row difference(static_cast<std::size_t>(d));
        for (int k = 0; k < d; ++k) difference[k] = x[k] - o[k];
        spanning.push_back(std::move(difference));
    };
    for (int start = 0; start < n;) {
        int end = start + 1;
        while (end < n && !(w[end] > w[end - 1])) ++end;
        if (end == n) break;
        int next = end + 1;
        while (next < n && !(w[next] > w[next - 1])) ++next;
        double high = -INFINITY;
        for (int q = start; q < end; ++q) high = std::max(high, at(q));
        double low = INFINITY;
        for (int q = end; q < next; ++q) low = std::min(low, at(q));
        if (!(high + apart < low)) {
            // Only points within rounding of the extremes can be them.
            int highest = -1;
            for (int q = start; q < end; ++q)
                if (at(q) >= high - apart && (highest < 0 || exactly.Compare(f.order[q], highest) > 0))
                    highest = f.order[q];
            int lowest = -1;
            for (int q = end; q < next; ++q)
                if (at(q) <= low + apart && (lowest < 0 || exactly.Compare(f.order[q], lowest) < 0))
                    lowest = f.order[q];
            const int side = highest < 0 || lowest < 0 ? 1 : exactly.Compare(highest, lowest);
            if (side > 0) return "an order that does not sort the points exactly along the facet's normal";
            if (side == 0) {
                for (int q = start; q < end; ++q)
                    if (at(q) >= high - apart && f.order[q] != highest && exactly.Compare(f.order[q], highest) == 0)
                        addDifference(f.order[q], highest);
                for (int q = end; q < next; ++q)
                    if (at(q) <= low + apart && exactly.Compare(f.order[q], highest) == 0)
                        addDifference(f.order[q], highest);
            }
        }
        start = end;
    }
    if (exact::Eliminate(spanning, d) != d - 1) return "a facet whose level points do not span it: a lower face";
    return nullptr;
}

// What fails of facet f as an exact facet of the data (null: nothing): the
// checks CertifyTiedFacetsExactly lists, in its order; its exact normal is
// numbered in `normals` after those of the facets before it.
const char* ExactFacetFailure(FacetCheck& c, const Facet& f, Hyperplanes& normals) {
    Row normal;
    if (!ExactNormalOf(c, f, normal)) return "a facet whose tied points do not span a hyperplane exactly";
    if (!ListedNormalAgrees(f, normal, c.d)) return "a facet whose normal is not the exact normal of its ties";
    if (const char* failure = OrderFailure(c, f, normal)) return failure;
    const std::size_t listed = normals.Count();
    if (normals.IndexOf(normal) != listed) return "a hyperplane listed twice";
    return nullptr;
}

}  // namespace

bool CertifyTiedFacetsExactly(ProcessAg& engine, std::string& why) {
    const ProcessAg::PollScope checks(engine, static_cast<int>(quorvel::RegionPhase::kChecks));
    const int d = engine.dimension;
    const std::vector<Row> points = exact::IntegerPoints(engine.points, engine.dimension);
    // The exact normal of each facet, numbered in the facets' order while
    // no two are the same: a few machine integers per facet.
    Hyperplanes normals(d);
    const std::vector<double> inDouble = exact::PointsInDouble(points);
    const std::vector<long long> small = exact::PointsInSixtyFourBits(points);
    const long long largest = exact::LargestMagnitude(small);
    FacetCheck check{engine.points, points, engine.weights, inDouble, small, largest, d, engine.pointCount, {}, {}};
    check.alongListed.resize(static_cast<std::size_t>(engine.pointCount));
    const char* failure = nullptr;
    engine.ForEachFacetWithOrder([&](std::size_t, Facet& f) {
        failure = ExactFacetFailure(check, f, normals);
        return failure == nullptr;
    });
    if (engine.cancelled) failure = "cancelled";
    if (failure != nullptr) {
        why = failure;
        return false;
    }
    if (d != 2) return true;
    Orders orders{points, inDouble, small, largest, {}, {}};
    std::vector<Row> inOrder;
    for (std::size_t i = 0; i < normals.Count(); ++i) inOrder.push_back(normals.Normal(i));
    if (!ClosedPolygon(orders, engine.weights, std::move(inOrder))) {
        why = "two facets of the plane region that follow each other by angle but do not meet";
        return false;
    }
    return true;
}
