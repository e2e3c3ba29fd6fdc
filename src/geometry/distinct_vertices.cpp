#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include "quorvel/region_measures.h"

namespace quorvel {

namespace {

// Two entries of one corner, computed from two facets, differ only by the
// rounding of their float sums: a few units in the last place of the
// largest coordinate. Entries farther apart are different corners.
constexpr double kSameCornerUlps = 64.0;

// The grid cells are this many merge radii wide, so that the box of an
// entry's radius usually lies in its own cell and rarely needs a neighbour
// cell looked up.
constexpr double kCellRadii = 64.0;

double LargestMagnitude(const std::vector<float>& values) {
    double largest = 0.0;
    for (const float x : values) largest = std::max(largest, std::fabs(static_cast<double>(x)));
    return largest;
}

std::uint64_t MixCell(std::uint64_t hash, std::int64_t cell) {
    hash ^= static_cast<std::uint64_t>(cell) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash * 0xff51afd7ed558ccdull;
}

// The distinct vertices found so far, in a hash grid: the vertices of each
// grid cell are chained through one slot of a power-of-two table (cells
// that share a slot share its chain; the distance test tells them apart).
class CornerGrid {
public:
    CornerGrid(std::size_t dimension, double radius, std::size_t capacity)
        : d_(dimension), radius_(radius), cell_(radius > 0.0 ? kCellRadii * radius : 1.0) {
        std::size_t slots = 16;
        while (slots < capacity) slots *= 2;
        mask_ = slots - 1;
        head_.assign(slots, kNone);
        low_.resize(d_);
        span_.resize(d_);
        at_.resize(d_);
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Calls visit(k) for every vertex k in the cells that the box of radius
    // `radius_` around p touches (and for the others chained with them).
    template <class Visit>
    void ForNear(const float* p, Visit&& visit) {
        std::size_t boxes = 1;
        for (std::size_t j = 0; j < d_; ++j) {
            const double x = static_cast<double>(p[j]);
            low_[j] = CellOf(x - radius_);
            span_[j] = CellOf(x + radius_) - low_[j] + 1;
            at_[j] = 0;
            boxes *= static_cast<std::size_t>(span_[j]);
        }
        for (std::size_t b = 0; b < boxes; ++b) {
            std::uint64_t hash = 0;
            for (std::size_t j = 0; j < d_; ++j) hash = MixCell(hash, low_[j] + at_[j]);
            for (std::size_t k = head_[Slot(hash)]; k != kNone; k = next_[k]) visit(k);
            for (std::size_t j = 0; j < d_ && ++at_[j] == span_[j]; ++j) at_[j] = 0;
        }
    }

    // Adds vertex k (the next index) at p.
    void Add(const float* p) {
        std::uint64_t hash = 0;
        for (std::size_t j = 0; j < d_; ++j) hash = MixCell(hash, CellOf(static_cast<double>(p[j])));
        const std::size_t slot = Slot(hash);
        next_.push_back(head_[slot]);
        head_[slot] = next_.size() - 1;
    }

private:
    std::int64_t CellOf(double x) const { return static_cast<std::int64_t>(std::floor(x / cell_)); }
    std::size_t Slot(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> 17 ^ hash) & mask_; }

    std::size_t d_;
    double radius_;
    double cell_;
    std::size_t mask_ = 0;
    std::vector<std::size_t> head_;
    std::vector<std::size_t> next_;
    std::vector<std::int64_t> low_, span_, at_;
};

}  // namespace

DistinctVertexTable DistinctVertices(const Region& region) {
    DistinctVertexTable table;
    if (!region.Computed() || region.dimension < 1) return table;
    table.dimension = region.dimension;
    const auto d = static_cast<std::size_t>(region.dimension);
    const std::size_t entries = region.VertexCount();
    table.entryIndex.assign(entries, CornerGrid::kNone);
    if (entries == 0) return table;

    const double radius = kSameCornerUlps * FLT_EPSILON * LargestMagnitude(region.vertices);
    const float* v = region.vertices.data();
    // Entry after entry (facet after facet), each joins the nearest vertex
    // within the radius (in the largest coordinate difference) that its
    // facet does not have yet, or makes a new one. A vertex is compared by
    // the coordinates of its first entry, so merging never chains; the
    // corners of one facet are distinct, so an entry never joins a vertex
    // its facet already has.
    CornerGrid grid(d, radius, entries);
    std::vector<std::size_t> first;  // each vertex's first entry
    std::vector<std::size_t> facetMark;  // the last facet that took each vertex
    for (std::size_t f = 0; f + 1 < region.vertexStarts.size(); ++f) {
        const std::size_t end = std::min(region.vertexStarts[f + 1], entries);
        for (std::size_t e = region.vertexStarts[f]; e < end; ++e) {
            const float* p = v + e * d;
            std::size_t best = CornerGrid::kNone;
            double bestDistance = 0.0;
            grid.ForNear(p, [&](std::size_t k) {
                if (facetMark[k] == f) return;
                const float* q = v + first[k] * d;
                double distance = 0.0;
                for (std::size_t j = 0; j < d; ++j) {
                    distance = std::max(distance, std::fabs(static_cast<double>(p[j]) - static_cast<double>(q[j])));
                }
                if (distance > radius) return;
                if (best == CornerGrid::kNone || distance < bestDistance || (distance == bestDistance && k < best)) {
                    best = k;
                    bestDistance = distance;
                }
            });
            if (best == CornerGrid::kNone) {
                best = first.size();
                first.push_back(e);
                facetMark.push_back(f);
                grid.Add(p);
            }
            facetMark[best] = f;
            table.entryIndex[e] = best;
        }
    }

    // Each vertex takes the coordinates of its entry of least first
    // coordinate (the lowest entry among equals), and the vertices are
    // numbered in ascending order of those, so the table does not depend on
    // the order of the facets.
    const std::size_t count = first.size();
    std::vector<std::size_t> lead(first);
    for (std::size_t e = 0; e < entries; ++e) {
        const std::size_t k = table.entryIndex[e];
        if (k == CornerGrid::kNone) continue;
        const std::size_t l = lead[k];
        if (v[e * d] < v[l * d] || (v[e * d] == v[l * d] && e < l)) lead[k] = e;
    }
    struct Key {
        float x;
        std::size_t entry;
        std::size_t vertex;
    };
    std::vector<Key> keys(count);
    for (std::size_t k = 0; k < count; ++k) keys[k] = {v[lead[k] * d], lead[k], k};
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.x < b.x || (a.x == b.x && a.entry < b.entry); });
    std::vector<std::size_t> number(count);
    table.coordinates.resize(count * d);
    for (std::size_t i = 0; i < count; ++i) {
        number[keys[i].vertex] = i;
        std::copy(v + keys[i].entry * d, v + keys[i].entry * d + d, table.coordinates.begin() + i * d);
    }
    for (std::size_t& k : table.entryIndex) {
        if (k != CornerGrid::kNone) k = number[k];
    }
    return table;
}

}  // namespace quorvel
