#include <cmath>
#include <utility>
#include "quorvel/process_ag.h"
#include "engine/critical_vectors.h"

namespace {

// The critical pair chosen for a turn.
struct Crossing {
    int lowerPosition = 0;
    int upperPosition = 0;
    bool lowerInGroup = false;
    bool upperInGroup = false;
    bool found = false;
};

// Records the tie between positions a < b of the chosen critical vector.
void UpdateTies(kFace& f, const Crossing& c, const std::vector<float>& w, int n) {
    int a = c.lowerPosition;
    int b = c.upperPosition;
    std::vector<int>& starts = f.groupStarts;
    std::vector<int>& sizes = f.groupSizes;
    std::size_t g = 0;  // first group whose start is greater than a
    while (g < starts.size() && starts[g] <= a) ++g;
    const bool hasG = g < starts.size();
    const bool hasH = g > 0;
    const std::size_t h = g - 1;  // the group before it, when there is one

    if (c.lowerInGroup && c.upperInGroup && hasG && hasH) {
        sizes[h] += sizes[g];
        starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(g));
        sizes.erase(sizes.begin() + static_cast<std::ptrdiff_t>(g));
    } else if (c.lowerInGroup && !c.upperInGroup && hasH) {
        const int m = sizes[h];
        sizes[h] = m + 1;
        if (b > a + m) std::swap(f.order[a + m], f.order[b]);
    } else if (!c.lowerInGroup && c.upperInGroup && hasG) {
        starts[g] -= 1;
        sizes[g] += 1;
        if (starts[g] > a) std::swap(f.order[a], f.order[starts[g]]);
    } else {
        int last = a;
        while (last + 1 < n && w[last + 1] == w[last]) ++last;
        if (last > a) {
            std::swap(f.order[a], f.order[last]);
            a = last;
        }
        if (b > 0 && w[b - 1] == w[b]) {
            int first = b;
            while (first > 0 && w[first - 1] == w[first]) --first;
            if (first < b) {
                std::swap(f.order[b], f.order[first]);
                b = first;
            }
        }
        starts.insert(starts.begin() + static_cast<std::ptrdiff_t>(g), a);
        sizes.insert(sizes.begin() + static_cast<std::ptrdiff_t>(g), 2);
    }
}

}  // namespace

bool ProcessAg::TryRemoveOneDoF(kFace& f, const Vector& r, int releasedFirst, int releasedEnd) const {
    const Vector& n = f.normal;
    const int nd = n.dimension;
    const int rd = r.dimension;
    const int d = dimension;
    // Pairs inside the released range are the tie being broken: their
    // crossing parameter is zero up to rounding and never a new tie. With
    // them set aside, every other positive parameter is a real crossing.
    const bool releasing = releasedFirst >= 0;
    const float forwardThreshold = releasing ? 0.0f : 1e-7f;

    // The critical vectors are evaluated as they are met, in list order,
    // with the arithmetic of their crossing parameter t = -(n.c) / (c.r).
    std::vector<Block> blocks;
    std::vector<float> buffer;
    std::size_t pairCount = 0;
    Crossing best;
    float t1 = 1000001.0f;
    auto scan = [&](auto&& consider) {
        ForEachCriticalPair(*this, f.groupStarts, f.groupSizes, f.order, blocks, buffer,
                            [&](int x, int y, bool lowerInGroup, bool upperInGroup, const float* c) {
                                ++pairCount;
                                if (releasing && x >= releasedFirst && y < releasedEnd) return;
                                const float along = ScalarProductOf(n.coordinates.data(), nd, c, d);
                                const float across = ScalarProductOf(c, d, r.coordinates.data(), rd);
                                consider(-along / across, Crossing{x, y, lowerInGroup, upperInGroup, true});
                            });
    };
    // Forward: the smallest crossing above the threshold.
    scan([&](float t, const Crossing& c) {
        if (t > forwardThreshold && t < t1) {
            t1 = t;
            best = c;
        }
    });
    const bool forward = best.found;
    // Backward, when nothing lies ahead: the most negative crossing.
    float t2 = 1.0f;
    if (!forward && pairCount > 0) {
        scan([&](float t, const Crossing& c) {
            if (t <= -1e-7f && t < t2) {
                t2 = t;
                best = c;
            }
        });
    }
    if (!best.found) return false;

    std::vector<float>& nc = f.normal.coordinates;
    const float t = forward ? t1 : t2;
    for (int i = 0; i < nd; ++i) {
        nc[i] = forward ? nc[i] + t1 * r.coordinates[i] : -nc[i] + r.coordinates[i] * -t2;
    }
    const float s = t * t + 1.0f;
    const float factor = static_cast<float>(1.0 / std::sqrt(static_cast<double>(s)));
    for (int i = 0; i < nd; ++i) nc[i] = nc[i] * factor;

    UpdateTies(f, best, weights, pointCount);
    if (f.removedDofCount < dimension - 1) f.removedDofCount += 1;
    return true;
}

kFace ProcessAg::RemoveOneDoF(kFace f, const Vector& r) const {
    // Without a crossing no tie can be recorded; the face comes back unchanged.
    TryRemoveOneDoF(f, r);
    return f;
}
