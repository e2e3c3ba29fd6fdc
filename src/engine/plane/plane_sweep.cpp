#include "engine/plane/plane_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <queue>
#include <utility>
#include "engine/plane/kinetic_extreme.h"
#include "engine/plane/sweep_angles.h"

namespace plane {

std::vector<int> WeightGroupSizes(const std::vector<float>& weights) {
    std::vector<int> sizes;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (!(weights[i] == weights[i])) return {};
        if (i > 0 && weights[i] < weights[i - 1]) return {};
        if (i == 0 || weights[i] > weights[i - 1]) {
            sizes.push_back(1);
        } else {
            ++sizes.back();
        }
    }
    return sizes;
}

namespace {

class Sweep {
public:
    Sweep(const double* xy, int n, const std::vector<int>& sizes, double start)
        : xy(xy), n(n), groups(static_cast<int>(sizes.size())), start(start) {
        group.resize(static_cast<std::size_t>(n));
        slot.resize(static_cast<std::size_t>(n));
        boundaryVersion.assign(sizes.size(), 0);
        // The points sorted along the start direction fill the groups.
        const double ux = std::cos(start);
        const double uy = std::sin(start);
        std::vector<double> projection(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) projection[i] = ux * xy[2 * i] + uy * xy[2 * i + 1];
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return projection[a] < projection[b]; });
        members.resize(sizes.size());
        int position = 0;
        for (int g = 0; g < groups; ++g) {
            for (int k = 0; k < sizes[g]; ++k, ++position) {
                const int p = order[position];
                group[p] = g;
                slot[p] = k;
                members[g].push_back(p);
            }
        }
        startGroup = group;
        // Tree 2g keeps group g's highest point, 2g + 1 its lowest; the lowest
        // group needs no lowest, the highest no highest.
        for (int g = 0; g < groups; ++g) {
            trees.emplace_back(xy, g + 1 < groups ? members[g] : std::vector<int>(), true, 2 * g);
            trees.emplace_back(xy, g > 0 ? members[g] : std::vector<int>(), false, 2 * g + 1);
        }
    }

    SweepResult Run() {
        SweepResult result;
        if (groups < 2) return Declined(result, "a single weight group");
        for (KineticExtreme& tree : trees) {
            if (!tree.Build(start, made)) return Declined(result, "a tie along the start direction");
        }
        for (int g = 0; g + 1 < groups; ++g) {
            if (!SetBoundary(g, start, -1, -1)) return Declined(result, "a tie along the start direction");
        }
        Queue();
        const double end = start + kTwoPi;
        std::vector<Certificate> window;
        while (true) {
            DropStale();
            if (queue.empty()) return Declined(result, "no crossing ahead");
            if (queue.top().angle >= end) break;
            // The crossings closer together than the margin may be taken in
            // either order; they must not touch the same groups.
            window.clear();
            do {
                window.push_back(queue.top());
                queue.pop();
                DropStale();
            } while (!queue.empty() && queue.top().angle - window.back().angle < kSweepMargin);
            for (std::size_t i = 0; i < window.size(); ++i)
                for (std::size_t j = i + 1; j < window.size(); ++j)
                    if (Interact(window[i], window[j])) return Declined(result, "two crossings too close to order");
            for (const Certificate& c : window) {
                if (Stale(c) || c.angle >= end) continue;
                if (!Take(c, result.edges)) return Declined(result, "a crossing too close to call");
                Queue();
            }
        }
        // Once round, every point is back in the group it started in.
        if (group != startGroup) return Declined(result, "the sweep did not close up");
        result.outcome = SweepOutcome::Complete;
        return result;
    }

private:
    static SweepResult& Declined(SweepResult& r, const char* why) {
        r.outcome = SweepOutcome::Declined;
        r.edges.clear();
        r.why = why;
        return r;
    }

    // Takes one crossing; false when a comparison is too close to call.
    bool Take(const Certificate& c, std::vector<PlaneEdge>& edges) {
        if (c.tree >= 2 * groups) return CrossBoundary(c, edges);
        KineticExtreme& tree = trees[static_cast<std::size_t>(c.tree)];
        const int before = tree.Winner();
        if (!tree.Flip(c, made)) return false;
        // A new highest or lowest point: the boundary it faces is set again.
        if (tree.Winner() == before) return true;
        const int g = c.tree / 2;
        return SetBoundary(c.tree % 2 == 0 ? g : g - 1, c.angle, -1, -1);
    }

    // Whether the order of two crossings can matter. Within the trees every
    // winner is compared afresh at the angle it is settled at, and a
    // comparison within the margin of its crossing stops the sweep, so that
    // changes of the trees closer than the margin leave the same winners in
    // either order. A boundary crossing moves the two points it levels: it
    // must not meet a change of a comparison that either point takes part
    // in on its way to the top of its tree, nor a crossing of a boundary
    // next to it, which may level one of them.
    bool Interact(const Certificate& x, const Certificate& y) const {
        const bool xBoundary = x.tree >= 2 * groups;
        const bool yBoundary = y.tree >= 2 * groups;
        if (!xBoundary && !yBoundary) return false;
        if (xBoundary && yBoundary) return std::abs(x.node - y.node) <= 1;
        const Certificate& b = xBoundary ? x : y;
        const Certificate& t = xBoundary ? y : x;
        const int g = b.node;
        const auto on = [&](int tree) {
            const KineticExtreme& k = trees[static_cast<std::size_t>(tree)];
            return t.tree == tree && k.Winner() >= 0 && k.OnPath(t.node, slot[static_cast<std::size_t>(k.Winner())]);
        };
        return on(2 * g) || on(2 * (g + 1) + 1);
    }

    bool Stale(const Certificate& c) const {
        if (c.tree >= 2 * groups) return boundaryVersion[static_cast<std::size_t>(c.tree - 2 * groups)] != c.version;
        return !trees[static_cast<std::size_t>(c.tree)].Current(c);
    }

    void DropStale() {
        while (!queue.empty() && Stale(queue.top())) queue.pop();
    }

    void Queue() {
        for (const Certificate& c : made) queue.push(c);
        made.clear();
    }

    // The next crossing of group g's highest and group g + 1's lowest point,
    // from angle t on; (justLower, justUpper) the pair that crossed at t, if
    // any, which is level there and parts from then on.
    bool SetBoundary(int g, double t, int justLower, int justUpper) {
        ++boundaryVersion[static_cast<std::size_t>(g)];
        const int a = trees[static_cast<std::size_t>(2 * g)].Winner();
        const int b = trees[static_cast<std::size_t>(2 * (g + 1) + 1)].Winner();
        double angle;
        if (a == justLower && b == justUpper) {
            angle = t + kPi;
        } else {
            const PairState s = StateAt(xy[2 * a] - xy[2 * b], xy[2 * a + 1] - xy[2 * b + 1], t);
            if (!s.decided || s.firstAbove) return false;
            angle = t + s.untilCrossing;
        }
        made.push_back(Certificate{angle, 2 * groups + g, g, boundaryVersion[static_cast<std::size_t>(g)]});
        return true;
    }

    bool CrossBoundary(const Certificate& c, std::vector<PlaneEdge>& edges) {
        const int g = c.node;
        const double t = c.angle;
        const int a = trees[static_cast<std::size_t>(2 * g)].Winner();
        const int b = trees[static_cast<std::size_t>(2 * (g + 1) + 1)].Winner();
        edges.push_back(PlaneEdge{t, a, b, g});
        const int slotA = slot[a];
        const int slotB = slot[b];
        group[a] = g + 1;
        group[b] = g;
        slot[a] = slotB;
        slot[b] = slotA;
        if (!trees[static_cast<std::size_t>(2 * g)].Replace(slotA, b, t, made)) return false;
        if (g > 0 && !trees[static_cast<std::size_t>(2 * g + 1)].Replace(slotA, b, t, made)) return false;
        if (g + 2 < groups && !trees[static_cast<std::size_t>(2 * (g + 1))].Replace(slotB, a, t, made)) return false;
        if (!trees[static_cast<std::size_t>(2 * (g + 1) + 1)].Replace(slotB, a, t, made)) return false;
        if (g > 0 && !SetBoundary(g - 1, t, -1, -1)) return false;
        if (!SetBoundary(g, t, b, a)) return false;
        if (g + 2 < groups && !SetBoundary(g + 1, t, -1, -1)) return false;
        return true;
    }

    const double* xy;
    const int n;
    const int groups;
    const double start;
    std::vector<int> group;  // of each point
    std::vector<int> slot;   // its leaf in its group's trees
    std::vector<int> startGroup;
    std::vector<std::vector<int>> members;
    std::vector<KineticExtreme> trees;
    std::vector<std::uint32_t> boundaryVersion;
    std::vector<Certificate> made;
    std::priority_queue<Certificate, std::vector<Certificate>, std::greater<Certificate>> queue;
};

}  // namespace

SweepResult SweepPlane(const double* xy, int n, const std::vector<int>& groupSizes, double start) {
    int total = 0;
    for (int s : groupSizes) total += s;
    if (total != n || n < 2) {
        SweepResult r;
        r.why = "group sizes that do not cover the points";
        return r;
    }
    return Sweep(xy, n, groupSizes, start).Run();
}

}  // namespace plane
