#include "engine/walk/plane_walk.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>
#include "engine/numerics/precise_face.h"
#include "engine/plane/plane_sweep.h"
#include "engine/setup/checked_sum.h"
#include "engine/walk/face_ops.h"

namespace {

// One chain of the walk: the facets reached one from the other, starting
// at the first facet, whose order one array holds as it changes, with the
// inverse of that order and the extreme point's sum.
struct Chain {
    PreciseFace face;        // the order, and the tie group of its last facet
    std::vector<int> where;  // the position of each point
    CheckedSum sum;
    bool summed = false;     // sum holds the order's sum
};

// A facet found and not yet finished.
struct Found {
    int edge;
    bool visited;
    bool ccw;    // reached walking counter-clockwise (from the edge before)
    int chain;
    FaceIdentity identity;
    FaceIdentity ridges;  // the XOR of its two ridges' identities
    std::size_t parent;
    std::vector<OrderLog::Change> changes;
    Facet facet{kFace()};
    float point[2];
};

class Walker {
public:
    Walker(ProcessAg& e, const std::vector<plane::PlaneEdge>& edges, bool firstCcw)
        : e(e), edges(edges), m(static_cast<int>(edges.size())), firstCcw(firstCcw) {}

    int Run(PreciseFace start, const std::function<void()>& onFirstFacet) {
        // The end of each weight group: the walk's weight groups are its runs
        // of equal weight.
        for (std::size_t p = 0; p < e.weights.size(); ++p) {
            if (p == 0 || e.weights[p] > e.weights[p - 1]) groupEnd.push_back(0);
            groupEnd.back() = static_cast<int>(p) + 1;
        }
        registered.assign(static_cast<std::size_t>(m), 0);
        known.assign(static_cast<std::size_t>(m), false);
        chains.resize(2);
        Chain& c = chains[1];
        c.face = std::move(start);
        c.where.resize(c.face.order.size());
        for (std::size_t p = 0; p < c.face.order.size(); ++p) c.where[c.face.order[p]] = static_cast<int>(p);
        const int first = firstCcw ? 0 : m - 1;
        if (!Turn(c, first, firstCcw)) return QUORVEL_NUMERICAL_BREAKDOWN;
        Found f = MakeFound(first, firstCcw, 1, e.hashTable.Identity(c.face.order, c.face.groupStarts, c.face.groupSizes),
                            ProcessAg::kNoParent, {});
        if (!Describe(f)) return QUORVEL_NUMERICAL_BREAKDOWN;
        // Its order whole, as its changes from no parent.
        for (std::size_t p = 0; p < c.face.order.size(); ++p) f.changes.emplace_back(static_cast<int>(p), c.face.order[p]);
        known[static_cast<std::size_t>(first)] = true;
        pending.push_front(std::move(f));
        if (onFirstFacet) onFirstFacet();
        while (!pending.empty()) {
            Found f = std::move(pending.front());
            pending.pop_front();
            if (!f.visited) {
                ++registered[static_cast<std::size_t>(Before(f))];
                ++registered[static_cast<std::size_t>(Beyond(f))];
                f.visited = true;
                pending.push_back(std::move(f));
                continue;
            }
            // Its ridges in the walk's order: the split that keeps the order
            // (the corner it was reached through), then the one that
            // exchanges the two tied points.
            for (int split = 1; split <= 2; ++split) {
                const int corner = split == 1 ? Before(f) : Beyond(f);
                if (registered[static_cast<std::size_t>(corner)] >= 2) continue;
                // Across the corner counter-clockwise of the edge lies the next.
                const bool ccw = corner == f.edge;
                const int next = ccw ? (f.edge + 1) % m : (f.edge + m - 1) % m;
                if (known[static_cast<std::size_t>(next)]) continue;
                if (!Cross(f, split, next, ccw)) return QUORVEL_NUMERICAL_BREAKDOWN;
            }
            e.StoreWalkedFacet(f.facet, f.parent == ProcessAg::kNoParent ? OrderLog::kNoParentIndex : f.parent,
                               f.changes.data(), f.changes.size(), f.ridges, f.point);
            if (e.progress && e.FacetCount() % e.progressInterval == 0 && e.FacetCount() > e.progressReported) {
                e.progressReported = e.FacetCount();
                if (e.progress(e.FacetCount()) != 0) return QUORVEL_CANCELLED;
            }
        }
        return e.FacetCount() == static_cast<std::size_t>(m) ? QUORVEL_OK : QUORVEL_NUMERICAL_BREAKDOWN;
    }

private:
    // The corner a facet was reached through, and the one beyond it: corner
    // i joins edge i to edge i + 1.
    int Before(const Found& f) const { return f.ccw ? (f.edge + m - 1) % m : f.edge; }
    int Beyond(const Found& f) const { return f.ccw ? f.edge : (f.edge + m - 1) % m; }

    Found MakeFound(int edge, bool ccw, int chain, const FaceIdentity& identity, std::size_t parent,
                    std::vector<OrderLog::Change> changes) {
        Found f;
        f.edge = edge;
        f.visited = false;
        f.ccw = ccw;
        f.chain = chain;
        f.identity = identity;
        f.parent = parent;
        f.changes = std::move(changes);
        return f;
    }

    // The turn to edge `edge` from the corner before it: its two points
    // level, the one below before the turn moved to the end of its weight
    // group and the other to the start of its own, as the walk's turn
    // records the tie. False when the order disagrees with the sweep.
    bool Turn(Chain& c, int edge, bool ccw) {
        const plane::PlaneEdge& x = edges[static_cast<std::size_t>(edge)];
        const int below = ccw ? x.lower : x.upper;
        const int above = ccw ? x.upper : x.lower;
        Crossing crossing;
        crossing.lowerPosition = c.where[static_cast<std::size_t>(below)];
        crossing.upperPosition = c.where[static_cast<std::size_t>(above)];
        crossing.found = true;
        const int lowerGroup = e.hashTable.weightGroups[static_cast<std::size_t>(crossing.lowerPosition)];
        const int upperGroup = e.hashTable.weightGroups[static_cast<std::size_t>(crossing.upperPosition)];
        if (lowerGroup != x.boundary + 1 || upperGroup != x.boundary + 2) return false;
        // As UpdateTies records a tie of two free points, with the ends of
        // their weight groups known rather than searched for.
        moved.clear();
        const auto exchange = [&](int p, int q) {
            std::vector<int>& order = c.face.order;
            moved.emplace_back(p, order[static_cast<std::size_t>(p)]);
            moved.emplace_back(q, order[static_cast<std::size_t>(q)]);
            std::swap(order[static_cast<std::size_t>(p)], order[static_cast<std::size_t>(q)]);
        };
        const int last = groupEnd[static_cast<std::size_t>(lowerGroup - 1)] - 1;
        const int first = groupEnd[static_cast<std::size_t>(upperGroup - 2)];
        if (last > crossing.lowerPosition) exchange(crossing.lowerPosition, last);
        if (first < crossing.upperPosition) exchange(crossing.upperPosition, first);
        c.face.groupStarts.assign(1, last);
        c.face.groupSizes.assign(1, 2);
        c.face.removedDofCount = 1;
        // The exchanges stay within runs of equal weight: the weighted sum,
        // and so the bound of the chain's sum, is the same after them.
        for (const auto& mv : moved)
            c.where[static_cast<std::size_t>(c.face.order[static_cast<std::size_t>(mv.first)])] = mv.first;
        return true;
    }

    // The normal, extreme point and constant of the facet now at the end of
    // its chain, and the identities of its two ridges.
    bool Describe(Found& f) {
        Chain& c = chains[static_cast<std::size_t>(f.chain)];
        const double* xy = e.walkCoordinates.data();
        // The normal from the tie, on the side of the sweep's.
        PreciseFace tie;
        tie.dimension = 2;
        tie.removedDofCount = 1;
        const int K = c.face.groupStarts[0];
        tie.order = {c.face.order[static_cast<std::size_t>(K)], c.face.order[static_cast<std::size_t>(K) + 1]};
        tie.groupStarts = {0};
        tie.groupSizes = {2};
        const double angle = edges[static_cast<std::size_t>(f.edge)].angle;
        tie.normal.dimension = 2;
        tie.normal.coordinates = {std::cos(angle), std::sin(angle)};
        directions.Refine(tie, xy, 2);
        Facet& out = f.facet;
        out.dimension = 2;
        out.removedDofCount = 1;
        out.normal.dimension = 2;
        out.normal.coordinates.assign(tie.normal.coordinates.begin(), tie.normal.coordinates.end());
        out.groupStarts = {K};
        out.groupSizes = {2};
        out.polygonal = false;
        out.vertices.clear();
        // The point and the constant as the walk stores them.
        bool settled = false;
        if (CheckedSum::Pays(e)) {
            if (!c.summed) c.summed = c.sum.Start(e, c.face.order);
            settled = c.summed && c.sum.RoundWithConstant(e, out.normal.coordinates.data(), f.point, &out.absoluteMember);
            // An undecided sum starts afresh from the next order on.
            if (!settled) c.summed = false;
        }
        if (!settled) {
            double x[2];
            e.PreciseExtremePoint(c.face.order, x);
            double dot = 0.0;
            for (int k = 0; k < 2; ++k) {
                f.point[k] = static_cast<float>(x[k]);
                dot += static_cast<double>(out.normal.coordinates[k]) * x[k];
            }
            out.absoluteMember = static_cast<float>(-dot);
        }
        // Its ridges: the tie split in the order it has, and exchanged.
        const std::vector<int> none;
        std::vector<int>& order = c.face.order;
        f.ridges = e.hashTable.IdentityAfter(f.identity, c.face.groupStarts, c.face.groupSizes, {}, order, none, none);
        const std::vector<std::pair<int, int>> exchanged{{K, order[static_cast<std::size_t>(K)]},
                                                         {K + 1, order[static_cast<std::size_t>(K) + 1]}};
        std::swap(order[static_cast<std::size_t>(K)], order[static_cast<std::size_t>(K) + 1]);
        f.ridges ^= e.hashTable.IdentityAfter(f.identity, c.face.groupStarts, c.face.groupSizes, exchanged, order,
                                              none, none);
        std::swap(order[static_cast<std::size_t>(K)], order[static_cast<std::size_t>(K) + 1]);
        return std::isfinite(out.absoluteMember);
    }

    // Crosses facet f's ridge of the given split to edge `next`.
    bool Cross(const Found& f, int split, int next, bool ccw) {
        // The first facet's two children: the first takes a copy of its chain.
        int chain = f.chain;
        if (f.parent == ProcessAg::kNoParent && split == 1) {
            chains[0] = chains[1];
            chain = 0;
        }
        Chain& c = chains[static_cast<std::size_t>(chain)];
        std::vector<int>& order = c.face.order;
        const int K = c.face.groupStarts[0];
        const std::vector<int> starts = c.face.groupStarts;
        const std::vector<int> sizes = c.face.groupSizes;
        // The ridge: no tie group, the two points in split order.
        std::vector<std::pair<int, int>> ridgeMoved;
        if (split == 2) {
            ridgeMoved = {{K, order[static_cast<std::size_t>(K)]}, {K + 1, order[static_cast<std::size_t>(K) + 1]}};
            std::swap(order[static_cast<std::size_t>(K)], order[static_cast<std::size_t>(K) + 1]);
            c.where[static_cast<std::size_t>(order[static_cast<std::size_t>(K)])] = K;
            c.where[static_cast<std::size_t>(order[static_cast<std::size_t>(K) + 1])] = K + 1;
            if (c.summed) c.sum.Exchange(e, K, K + 1, ridgeMoved[0].second, ridgeMoved[1].second);
        }
        const std::vector<int> none;
        const FaceIdentity ridge = e.hashTable.IdentityAfter(f.identity, starts, sizes, ridgeMoved, order, none, none);
        c.face.groupStarts.clear();
        c.face.groupSizes.clear();
        c.face.removedDofCount = 0;
        if (!Turn(c, next, ccw)) return false;
        const FaceIdentity identity = e.hashTable.IdentityAfter(ridge, none, none, moved, order, c.face.groupStarts,
                                                                c.face.groupSizes);
        // Where the new order differs from f's: the positions either step
        // moved, with the points they hold now.
        std::vector<OrderLog::Change> changes;
        std::vector<std::pair<int, int>> touched = ridgeMoved;
        for (const auto& mv : moved) {
            bool seen = false;
            for (const auto& t : touched) seen = seen || t.first == mv.first;
            if (!seen) touched.push_back(mv);
        }
        std::sort(touched.begin(), touched.end());
        for (const auto& [position, before] : touched) {
            // `before` is f's point there for the ridge's positions, and the
            // ridge's for the turn's: f's is the ridge's outside K and K + 1.
            int original = before;
            for (const auto& r : ridgeMoved)
                if (r.first == position) original = r.second;
            const int now = order[static_cast<std::size_t>(position)];
            if (now != original) changes.emplace_back(position, now);
        }
        Found child = MakeFound(next, ccw, chain, identity, e.FacetCount(), std::move(changes));
        if (!Describe(child)) return false;
        known[static_cast<std::size_t>(next)] = true;
        pending.push_front(std::move(child));
        return true;
    }

    ProcessAg& e;
    const std::vector<plane::PlaneEdge>& edges;
    const int m;
    const bool firstCcw;
    std::vector<Chain> chains;
    std::vector<int> registered;  // facets that registered each corner
    std::vector<bool> known;      // edges found
    std::deque<Found> pending;
    std::vector<std::pair<int, int>> moved;
    std::vector<int> groupEnd;
    TieDirections directions;
};

}  // namespace

bool PlaneWalkStandsIn(const ProcessAg& engine, ProcessAg::WalkMethod m) {
    if (!engine.planeWalk || engine.dimension != 2 || !engine.compactFacets || engine.literalWalk ||
        engine.precision == ProcessAg::Precision::Single)
        return false;
    return m == ProcessAg::WalkMethod::Precise ||
           (m == ProcessAg::WalkMethod::Mended && engine.pointCount >= kPlaneWalkFirstPoints);
}

bool PlaneWalk(ProcessAg& e, const std::function<void()>& onFirstFacet) {
    const int n = e.pointCount;
    if (e.dimension != 2 || !e.compactFacets || n < 3) return false;
    const std::vector<int> groups = plane::WeightGroupSizes(e.weights);
    if (groups.size() < 2) return false;
    e.PrepareCentredCoordinates();
    e.walkCoordinates = e.centredCoordinates;
    const auto declined = [&] {
        e.ClearFacets();
        e.walkCoordinates = std::vector<double>();
        e.preciseSums = false;
        return false;
    };
    const double* xy = e.walkCoordinates.data();
    // The double-precision walk's start, its order along it, and the sense
    // in which its first turn goes.
    PreciseFace start = UntiedFace<PreciseFace>(2, n);
    PreciseStartDirection(xy, n, 2, start);
    std::vector<double> r;
    TieDirections directions;
    directions.RotationInto(start, xy, 2, r);
    if (r.size() != 2) return declined();
    const double* s = start.normal.coordinates.data();
    const double turn = s[0] * r[1] - s[1] * r[0];
    if (!(std::fabs(turn) > 0.5)) return declined();
    const plane::SweepResult swept = plane::SweepPlane(xy, n, groups, std::atan2(s[1], s[0]));
    if (swept.outcome != plane::SweepOutcome::Complete || swept.edges.size() < 3) return declined();
    e.ClearFacets();
    e.preciseSums = true;
    const int outcome = Walker(e, swept.edges, turn > 0.0).Run(std::move(start), onFirstFacet);
    if (outcome == QUORVEL_NUMERICAL_BREAKDOWN) return declined();
    e.outcome = outcome == QUORVEL_OK ? QUORVEL_OK_ROBUST : outcome;
    return true;
}
