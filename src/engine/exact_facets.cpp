#include "engine/exact_facets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>
#include "engine/exact_arithmetic.h"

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

// The points each run of equal weights receives when the points are sorted
// by their projections on `first`, ties broken by `second`: the region's
// point of that order, up to rearrangements that do not move it.
std::vector<std::vector<Row>> BlocksAlong(const std::vector<Row>& points, const std::vector<float>& w, const Row& first,
                                          const Row& second) {
    const std::size_t n = points.size();
    std::vector<std::pair<std::pair<Integer, Integer>, std::size_t>> keyed(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Row& x = points[i];
        keyed[i] = {{first[0] * x[0] + first[1] * x[1], second[0] * x[0] + second[1] * x[1]}, i};
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<Row>> blocks;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || w[i] != w[i - 1]) blocks.emplace_back();
        blocks.back().push_back(points[keyed[i].second]);
    }
    for (std::vector<Row>& block : blocks) std::sort(block.begin(), block.end());
    return blocks;
}

// Whether the edges of a plane region, given by their exact normals, meet
// one after the other around it: between two edges that follow each other
// by angle the region has one vertex, so the orders along the first edge's
// normal turned towards the second and along the second's turned back give
// the same point. An edge missing between them would separate the two.
bool ClosedPolygon(const std::vector<Row>& points, const std::vector<float>& w, std::vector<Row> normals) {
    if (normals.size() < 3) return false;
    std::sort(normals.begin(), normals.end(), BeforeByAngle);
    for (std::size_t i = 0; i < normals.size(); ++i) {
        const Row& a = normals[i];
        const Row& b = normals[(i + 1) % normals.size()];
        if (BlocksAlong(points, w, a, b) != BlocksAlong(points, w, b, a)) return false;
    }
    return true;
}

}  // namespace

bool ExactlyFacets(ProcessAg& engine, std::string& why) {
    const int d = engine.dimension;
    const int n = engine.pointCount;
    const std::vector<Row> points = exact::IntegerPoints(engine);
    const std::vector<float>& w = engine.weights;
    std::set<Row> normals;
    std::vector<Row> inOrder;  // the exact normal of each facet
    std::vector<Integer> projection(static_cast<std::size_t>(n));
    const char* failure = nullptr;
    std::vector<double> approximate(static_cast<std::size_t>(n));
    engine.ForEachFacetWithOrder([&](std::size_t, Facet& f) {
        // The differences within the facet's tie groups, then those of
        // neighbouring positions level within rounding on the facet's
        // normal (the most nearly level first): d - 1 independent ones give
        // the exact normal. Groups come first because repeated points make
        // many pairs exactly level that say nothing of the normal, and a
        // pair only nearly level may then be taken before the true tie.
        std::vector<Row> rows;
        auto take = [&](int lower, int upper) {
            if (static_cast<int>(rows.size()) == d - 1) return;
            const Row& a = points[static_cast<std::size_t>(f.order[lower])];
            const Row& b = points[static_cast<std::size_t>(f.order[upper])];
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
            for (int i = 0; i < n; ++i) {
                const std::vector<float>& x = engine.points[static_cast<std::size_t>(f.order[i])].coordinates;
                double sum = 0.0;
                for (int k = 0; k < d; ++k) sum += static_cast<double>(f.normal.coordinates[k]) * x[k];
                approximate[static_cast<std::size_t>(i)] = sum;
            }
            std::vector<std::pair<double, int>> pairs;  // (gap, lower position)
            double extent = 0.0;
            for (int i = 0; i + 1 < n; ++i) extent = std::max(extent, std::fabs(approximate[i + 1] - approximate[i]));
            for (int q = 0; q + 1 < n; ++q) {
                const double gap = std::fabs(approximate[q + 1] - approximate[q]);
                if (gap <= 1e-5 * (std::fabs(approximate[q]) + extent)) pairs.emplace_back(gap, q);
            }
            std::sort(pairs.begin(), pairs.end());
            for (const auto& pair : pairs) take(pair.second, pair.second + 1);
        }
        if (static_cast<int>(rows.size()) != d - 1) {
            failure = "a facet whose tied points do not span a hyperplane exactly";
            return false;
        }
        Row normal = exact::CrossOf(rows, d);
        // Oriented as the facet's normal, and reduced, so that one hyperplane
        // has one exact normal.
        const std::vector<double> orientation(f.normal.coordinates.begin(), f.normal.coordinates.end());
        exact::ReduceAndOrient(normal, orientation);
        for (int i = 0; i < n; ++i) {
            const Row& x = points[static_cast<std::size_t>(f.order[i])];
            Integer sum = 0;
            for (int k = 0; k < d; ++k) sum += normal[k] * x[k];
            projection[static_cast<std::size_t>(i)] = std::move(sum);
        }
        // The listed normal is the exact one to single precision.
        {
            double squares = 0.0;
            std::vector<double> unit(static_cast<std::size_t>(d));
            for (int k = 0; k < d; ++k) {
                unit[k] = normal[k].convert_to<double>();
                squares += unit[k] * unit[k];
            }
            const double length = std::sqrt(squares);
            for (int k = 0; k < d; ++k) {
                if (!(std::fabs(unit[k] / length - f.normal.coordinates[k]) <= 1e-6)) {
                    failure = "a facet whose normal is not the exact normal of its ties";
                    return false;
                }
            }
        }
        // Every tie group is level on the normal.
        for (std::size_t g = 0; g < f.groupStarts.size(); ++g) {
            for (int q = f.groupStarts[g] + 1; q < f.groupStarts[g] + f.groupSizes[g]; ++q) {
                if (projection[static_cast<std::size_t>(q)] != projection[static_cast<std::size_t>(f.groupStarts[g])]) {
                    failure = "a tie group that is not level on the facet's exact normal";
                    return false;
                }
            }
        }
        // Across each increase of the weights, no lower position above an
        // upper one: the running maximum against the least that follows.
        std::vector<Integer> least(static_cast<std::size_t>(n));
        least[static_cast<std::size_t>(n - 1)] = projection[static_cast<std::size_t>(n - 1)];
        for (int i = n - 2; i >= 0; --i) least[i] = std::min(least[i + 1], projection[i]);
        Integer highest = projection[0];
        for (int i = 1; i < n; ++i) {
            if (w[i] > w[i - 1] && highest > least[i]) {
                failure = "an order that does not sort the points exactly along the facet's normal";
                return false;
            }
            if (projection[i] > highest) highest = projection[i];
        }
        // The facet spans d - 1 dimensions: the points level with each other
        // on it at positions of different weights, rearranged, move the
        // region's point within it; their differences must span the
        // hyperplane, or the facet is a lower face seen at a nearby normal.
        if (exact::LevelRank(points, f.order, projection, w, d) != d - 1) {
            failure = "a facet whose level points do not span it: a lower face";
            return false;
        }
        inOrder.push_back(normal);
        if (!normals.insert(normal).second) {
            failure = "a hyperplane listed twice";
            return false;
        }
        return true;
    });
    if (failure != nullptr) {
        why = failure;
        return false;
    }
    if (d == 2 && !ClosedPolygon(points, w, inOrder)) {
        why = "two facets of the plane region that follow each other by angle but do not meet";
        return false;
    }
    return true;
}
