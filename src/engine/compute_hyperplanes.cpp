#include <chrono>
#include <cmath>
#include <numeric>
#include <utility>
#include <boost/dynamic_bitset.hpp>
#include "quorvel/process_ag.h"
#include "quorvel/timing.h"
#include "engine/data_checks.h"

namespace {

// Tie groups of this size or more cannot be split: the 32-bit split counter
// cannot count their 2^L - 2 splits.
constexpr int kMaxGroupSize = 31;

}  // namespace

bool ProcessAg::AcceptSplit(int K, int L, int s) const {
    const std::vector<float>& w = weights;
    return (w[K + L - 1] > w[K + s] && w[K + s - 1] > w[K]) || (s == 1 && w[K + L - 1] > w[K + s]) ||
           (s == L - 1 && w[K + s - 1] > w[K]) || L == 2;
}

kFace ProcessAg::MakeRidge(const Facet& f, std::size_t g, const boost::dynamic_bitset<>& split, int s) const {
    const int K = f.groupStarts[g];
    const int L = f.groupSizes[g];
    kFace q;
    q.dimension = f.dimension;
    q.normal = f.normal;
    q.removedDofCount = f.removedDofCount > 0 ? f.removedDofCount - 1 : f.removedDofCount;
    q.groupStarts.reserve(f.groupStarts.size() + 1);
    q.groupSizes.reserve(f.groupSizes.size() + 1);
    for (std::size_t i = 0; i < f.groupStarts.size(); ++i) {
        if (i != g) {
            q.groupStarts.push_back(f.groupStarts[i]);
            q.groupSizes.push_back(f.groupSizes[i]);
            continue;
        }
        if (s > 1) {
            q.groupStarts.push_back(K);
            q.groupSizes.push_back(s);
        }
        if (L - s > 1) {
            q.groupStarts.push_back(K + s);
            q.groupSizes.push_back(L - s);
        }
    }
    q.order = f.order;
    // First part from the front, second part from the back, each in group order.
    int front = K;
    int back = K + L - 1;
    for (int bit = 0; bit < L; ++bit) {
        if (split[static_cast<std::size_t>(bit)]) {
            q.order[front++] = f.order[K + bit];
        } else {
            q.order[back--] = f.order[K + bit];
        }
    }
    return q;
}

template <typename Visit>
bool ProcessAg::ForEachRidge(const Facet& f, Visit&& visit) {
    for (std::size_t g = 0; g < f.groupStarts.size(); ++g) {
        const int K = f.groupStarts[g];
        const int L = f.groupSizes[g];
        if (L >= kMaxGroupSize) {
            outcome = QUORVEL_TOO_MANY_TIES;
            return false;
        }
        const double limit = std::pow(2.0, L) - 1.5;
        for (int t = 1; t < limit; ++t) {
            const boost::dynamic_bitset<> split(static_cast<std::size_t>(L), static_cast<unsigned long>(t));
            const int s = static_cast<int>(split.count());
            if (!AcceptSplit(K, L, s)) continue;
            if (!visit(MakeRidge(f, g, split, s), K, L)) return false;
        }
    }
    return true;
}

bool ProcessAg::CrossRidge(const kFace& Q, int K, int L) {
    const int d = dimension;
    const std::vector<float>& pa = points[Q.order[K + L - 1]].coordinates;
    const std::vector<float>& pb = points[Q.order[K]].coordinates;
    Vector v(d);
    for (int i = 0; i < d; ++i) v.coordinates[i] = pa[i] - pb[i];
    Vector r = FindRotDirection(Q);
    // Turn away from the facet, keeping the split's first part ahead.
    if (ScalarProduct(r, v) < -0.00001f) {
        for (float& c : r.coordinates) c = -c;
    }
    kFace next = Q;
    if (literalWalk) {
        if (!TryRemoveOneDoF(next, r)) {
            outcome = QUORVEL_NUMERICAL_BREAKDOWN;
            return false;
        }
        pendingFacets.push_front(Facet(std::move(next)));
        return true;
    }
    if (!TryRemoveOneDoF(next, r, K, K + L) || !FacetIsConsistent(next)) {
        outcome = QUORVEL_NUMERICAL_BREAKDOWN;
        return false;
    }
    AddFoundFacet(std::move(next));
    return true;
}

void ProcessAg::AddFoundFacet(kFace face) {
    // A facet with the same tied point sets and weight groups as one found
    // before is that facet again.
    if (!foundFacets.insert(hashTable.Identity(face)).second) return;
    pendingFacets.push_front(Facet(std::move(face)));
}

void ProcessAg::ComputeHyperplanes() {
    const auto started = std::chrono::steady_clock::now();
    Walk(started);
    walkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void ProcessAg::Walk(std::chrono::steady_clock::time_point started) {
    const int d = dimension;
    const int n = pointCount;
    outcome = QUORVEL_OK;
    facets.clear();
    pendingFacets.clear();
    if (n < 1 || d < 1) {
        outcome = QUORVEL_BAD_SIZE;
        return;
    }

    kFace start;
    start.dimension = d;
    start.removedDofCount = 0;
    start.normal = Vector(d);
    start.order.resize(static_cast<std::size_t>(n));
    std::iota(start.order.begin(), start.order.end(), 0);
    SortPoints();
    Normalize(start.normal);

    outcome = ScreenInput(*this);
    if (outcome != QUORVEL_OK) return;
    checkTolerance = ConsistencyTolerance(*this);

    for (int step = 0; step + 1 < d; ++step) {
        const Vector r = FindRotDirection(start);
        if (!TryRemoveOneDoF(start, r)) {
            outcome = QUORVEL_NUMERICAL_BREAKDOWN;
            return;
        }
    }
    if (!FacetIsConsistent(start)) {
        outcome = QUORVEL_NUMERICAL_BREAKDOWN;
        return;
    }
    AddFoundFacet(std::move(start));
    firstFacetSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (useGlobals) RecordTime();

    while (!pendingFacets.empty()) {
        Facet f = std::move(pendingFacets.front());
        pendingFacets.pop_front();
        if (!f.visited) {
            const bool complete = ForEachRidge(f, [this](const kFace& q, int, int) {
                hashTable.Register(q);
                return true;
            });
            if (!complete) break;
            f.visited = true;
            pendingFacets.push_back(std::move(f));
            continue;
        }
        const bool complete = ForEachRidge(f, [this](const kFace& q, int K, int L) {
            const bool seen = literalWalk ? hashTable.SlotSeenTwice(q) : hashTable.SeenTwice(q);
            return seen || CrossRidge(q, K, L);
        });
        if (!complete) break;
        if (literalWalk && literalFacetLimit != 0 && facets.size() >= literalFacetLimit) break;
        Point p(d);
        p.coordinates = CurrentExtremePoint(f.order);
        f.CalculateAbsoluteMemberH(std::move(p));
        facets.push_back(std::move(f));
        if (progress && facets.size() % progressInterval == 0 && progress(facets.size()) != 0) {
            outcome = QUORVEL_CANCELLED;
            break;
        }
    }

    if (outcome != QUORVEL_OK) {
        // No partial region leaves a failed walk.
        facets.clear();
        pendingFacets.clear();
        return;
    }
    if (d == 1) AddLowerEnd();
}

void ProcessAg::AddLowerEnd() {
    // In one dimension the region is an interval; the walk finds its upper
    // end, and the lower end is the same facet seen from below.
    kFace lower;
    lower.dimension = 1;
    lower.removedDofCount = 0;
    lower.normal = Vector(1);
    lower.normal.coordinates[0] = -1.0f;
    lower.order.resize(static_cast<std::size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i) lower.order[i] = pointCount - 1 - i;
    Facet f(std::move(lower));
    f.visited = true;
    Point p(1);
    p.coordinates = CurrentExtremePoint(f.order);
    f.CalculateAbsoluteMemberH(std::move(p));
    facets.push_back(std::move(f));
}
