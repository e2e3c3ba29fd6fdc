#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <utility>
#include "quorvel/region_measures.h"

namespace quorvel {

namespace {

// Two entries of one corner, computed from two facets, differ only by the
// rounding of their sums, coordinate by coordinate: a few units in the last
// place of that coordinate's largest value. The walks in double precision
// and the tied method sum in double and round once, so their copies agree
// to an ulp or two; the single-precision walks sum in float. Entries farther
// apart are different corners: coordinates may differ in scale by far, and
// tiny facets have corners a few ulps apart.
constexpr double kSameCornerUlps = 64.0;
constexpr double kSameCornerUlpsRounded = 4.0;

// The grid cells are this many merge radii wide, so that the box of an
// entry's radius usually lies in its own cell and rarely needs a neighbour
// cell looked up.
constexpr double kCellRadii = 64.0;

constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

// The largest magnitude of each coordinate of the rows of d values.
std::vector<double> LargestMagnitudes(const std::vector<float>& values, std::size_t d) {
    std::vector<double> largest(d, 0.0);
    for (std::size_t row = 0; row < values.size(); row += d) {
        const std::size_t width = std::min(d, values.size() - row);
        for (std::size_t j = 0; j < width; ++j) largest[j] = std::max(largest[j], std::fabs(static_cast<double>(values[row + j])));
    }
    return largest;
}

// The bits of x as an unsigned number that orders as the floats do (-0 as 0).
std::uint64_t SortKey(float x) {
    if (x == 0.0f) x = 0.0f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

std::uint64_t MixCell(std::uint64_t hash, std::int64_t cell) {
    hash ^= static_cast<std::uint64_t>(cell) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash * 0xff51afd7ed558ccdull;
}

// Rounds x / cell down, without a call into the maths library.
std::int64_t CellOf(double x, double inverseCell) {
    const double q = x * inverseCell;
    const auto i = static_cast<std::int64_t>(q);
    return static_cast<double>(i) > q ? i - 1 : i;
}

// The distinct vertices found so far, in a hash grid: the vertices of each
// grid cell are chained through one slot of a power-of-two table (cells
// that share a slot share its chain; the distance test tells them apart).
// Each vertex keeps its coordinates, its chain link and the last facet that
// took it side by side, so a look at a vertex touches one place in memory.
class CornerGrid {
public:
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

    CornerGrid(std::size_t dimension, std::vector<double> radius, std::size_t expected)
        : d_(dimension), stride_(dimension + 4), radius_(std::move(radius)) {
        for (const double r : radius_) inverseCell_.push_back(r > 0.0 ? 1.0 / (kCellRadii * r) : 1.0);
        std::size_t slots = 16;
        while (slots < 2 * expected) slots *= 2;
        mask_ = slots - 1;
        head_.assign(slots, kNone);
        low_.resize(d_);
        span_.resize(d_);
        at_.resize(d_);
    }

    std::size_t Count() const { return records_.size() / stride_; }
    // The nearest vertex within the radius of p in every coordinate (nearest
    // by the largest coordinate difference in units of its radius) that
    // facet `facet` has not taken yet, the lowest of equals; kNone when
    // there is none.
    std::uint32_t Nearest(const float* p, std::uint32_t facet) {
        std::size_t boxes = 1;
        for (std::size_t j = 0; j < d_; ++j) {
            const double x = static_cast<double>(p[j]);
            low_[j] = CellOf(x - radius_[j], inverseCell_[j]);
            span_[j] = CellOf(x + radius_[j], inverseCell_[j]) - low_[j] + 1;
            at_[j] = 0;
            boxes *= static_cast<std::size_t>(span_[j]);
        }
        std::uint32_t best = kNone;
        double bestDistance = 0.0;
        for (std::size_t b = 0; b < boxes; ++b) {
            std::uint64_t hash = 0;
            for (std::size_t j = 0; j < d_; ++j) hash = MixCell(hash, low_[j] + at_[j]);
            for (std::uint32_t k = head_[Slot(hash)]; k != kNone;) {
                const std::uint32_t* record = records_.data() + static_cast<std::size_t>(k) * stride_;
                if (record[d_ + 1] != facet) {
                    double distance = 0.0;
                    bool within = true;
                    for (std::size_t j = 0; j < d_; ++j) {
                        float q = 0.0f;
                        std::memcpy(&q, record + j, sizeof q);
                        const double apart = std::fabs(static_cast<double>(p[j]) - static_cast<double>(q));
                        within = within && apart <= radius_[j];
                        distance = std::max(distance, radius_[j] > 0.0 ? apart / radius_[j] : apart);
                    }
                    if (within && (best == kNone || distance < bestDistance || (distance == bestDistance && k < best))) {
                        best = k;
                        bestDistance = distance;
                    }
                }
                k = record[d_];
            }
            for (std::size_t j = 0; j < d_ && ++at_[j] == span_[j]; ++j) at_[j] = 0;
        }
        return best;
    }

    // Adds the next vertex at p, entry e, taken by `facet`.
    std::uint32_t Add(const float* p, std::uint32_t facet, std::size_t e) {
        std::uint64_t hash = 0;
        for (std::size_t j = 0; j < d_; ++j) hash = MixCell(hash, CellOf(static_cast<double>(p[j]), inverseCell_[j]));
        const std::size_t slot = Slot(hash);
        const auto k = static_cast<std::uint32_t>(Count());
        const std::size_t at = records_.size();
        records_.resize(at + stride_);
        static_assert(sizeof(float) == sizeof(std::uint32_t), "a coordinate fills one word of a record");
        std::memcpy(records_.data() + at, p, d_ * sizeof(float));
        records_[at + d_] = head_[slot];
        records_[at + d_ + 1] = facet;
        records_[at + d_ + 2] = static_cast<std::uint32_t>(e);
        std::memcpy(records_.data() + at + d_ + 3, p, sizeof(float));
        head_[slot] = k;
        return k;
    }

    // Vertex k taken by `facet` with entry e at p: e leads the vertex when
    // its first coordinate is the least so far (the lowest entry of equals).
    void Take(std::uint32_t k, std::uint32_t facet, std::size_t e, const float* p) {
        std::uint32_t* record = records_.data() + static_cast<std::size_t>(k) * stride_;
        record[d_ + 1] = facet;
        float x = 0.0f;
        std::memcpy(&x, record + d_ + 3, sizeof x);
        if (p[0] < x || (p[0] == x && e < record[d_ + 2])) {
            record[d_ + 2] = static_cast<std::uint32_t>(e);
            std::memcpy(record + d_ + 3, p, sizeof(float));
        }
    }

    // The last facet that took vertex k, its coordinates (its first
    // entry's), and whether they equal p in every coordinate.
    std::uint32_t Facet(std::uint32_t k) const { return records_[static_cast<std::size_t>(k) * stride_ + d_ + 1]; }
    const float* Coordinates(std::uint32_t k) const {
        return reinterpret_cast<const float*>(records_.data() + static_cast<std::size_t>(k) * stride_);
    }
    bool Equal(std::uint32_t k, const float* p) const {
        const float* q = Coordinates(k);
        for (std::size_t j = 0; j < d_; ++j) {
            if (q[j] != p[j]) return false;
        }
        return true;
    }

    // The entry that leads vertex k, and its first coordinate.
    std::size_t Lead(std::size_t k) const { return records_[k * stride_ + d_ + 2]; }
    float LeadX(std::size_t k) const {
        float x = 0.0f;
        std::memcpy(&x, records_.data() + k * stride_ + d_ + 3, sizeof x);
        return x;
    }

private:
    std::size_t Slot(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> 17 ^ hash) & mask_; }

    std::size_t d_;
    std::size_t stride_;  // words of a record: d coordinates, next, facet, leading entry, its first coordinate
    std::vector<double> radius_;
    std::vector<double> inverseCell_;
    std::size_t mask_ = 0;
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> records_;
    std::vector<std::int64_t> low_, span_, at_;
};

// The vertices found so far by the exact bits of their coordinates (-0 as
// 0), in an open-addressing table of vertex numbers. Most entries of a
// corner carry the same float bits as its first entry: such an entry is at
// distance 0 from that vertex, the least distance there is, so the vertex
// found here is the one the radius search finds, and the search is needed
// only for the entries with no exact match. A slot holds a vertex number
// and the upper half of its hash, so that a probe reads a vertex's record
// only when the halves agree.
class ExactCorners {
public:
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

    ExactCorners(std::size_t dimension, std::size_t expected) : d_(dimension) {
        std::size_t slots = 16;
        while (slots < 2 * expected) slots *= 2;
        mask_ = slots - 1;
        slots_.assign(slots, kEmpty);
    }

    // Whether all coordinates of p are finite: an entry with a coordinate
    // that is not is within no radius of anything, exact bits or not.
    bool Finite(const float* p) const {
        for (std::size_t j = 0; j < d_; ++j) {
            if (!std::isfinite(p[j])) return false;
        }
        return true;
    }

    // The lowest vertex whose coordinates equal p (finite) that `facet` has
    // not taken, by the grid's records; kNone when there is none.
    template <typename Grid>
    std::uint32_t Find(const float* p, std::uint32_t facet, const Grid& grid) const {
        std::uint32_t best = kNone;
        const std::uint64_t hash = Hash(p);
        const std::uint64_t tag = hash & kTagBits;
        for (std::size_t s = static_cast<std::size_t>(hash) & mask_; slots_[s] != kEmpty; s = (s + 1) & mask_) {
            const std::uint64_t slot = slots_[s];
            const auto k = static_cast<std::uint32_t>(slot);
            if ((slot & kTagBits) == tag && k < best && grid.Facet(k) != facet && grid.Equal(k, p)) best = k;
        }
        return best;
    }

    // Adds vertex k at p (finite), growing the table to keep it at most half full.
    template <typename Grid>
    void Add(std::uint32_t k, const float* p, const Grid& grid) {
        if (2 * ++count_ > slots_.size()) {
            std::vector<std::uint64_t> old(2 * slots_.size(), kEmpty);
            old.swap(slots_);
            mask_ = slots_.size() - 1;
            for (const std::uint64_t slot : old) {
                if (slot != kEmpty) Place(static_cast<std::uint32_t>(slot), grid.Coordinates(static_cast<std::uint32_t>(slot)));
            }
        }
        Place(k, p);
    }

private:
    static constexpr std::uint64_t kEmpty = static_cast<std::uint64_t>(-1);
    static constexpr std::uint64_t kTagBits = 0xffffffff00000000ull;

    void Place(std::uint32_t k, const float* p) {
        const std::uint64_t hash = Hash(p);
        std::size_t s = static_cast<std::size_t>(hash) & mask_;
        while (slots_[s] != kEmpty) s = (s + 1) & mask_;
        slots_[s] = (hash & kTagBits) | k;
    }

    // The slot in the low bits, the tag in the high half.
    std::uint64_t Hash(const float* p) const {
        std::uint64_t hash = 0x243f6a8885a308d3ull;
        for (std::size_t j = 0; j < d_; ++j) {
            float x = p[j];
            if (x == 0.0f) x = 0.0f;
            std::uint32_t bits = 0;
            std::memcpy(&bits, &x, sizeof bits);
            hash = (hash ^ bits) * 0x9e3779b97f4a7c15ull;
        }
        return hash ^ hash >> 29;
    }

    std::size_t d_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
    std::vector<std::uint64_t> slots_;
};

}  // namespace

DistinctVertexTable DistinctVertices(const Region& region) {
    DistinctVertexTable table;
    if (!region.Computed() || region.dimension < 1) return table;
    table.dimension = region.dimension;
    const auto d = static_cast<std::size_t>(region.dimension);
    const std::size_t entries = region.VertexCount();
    table.entryIndex.assign(entries, kUnset);
    if (entries == 0) return table;

    const double ulps = region.outcome == QUORVEL_OK ? kSameCornerUlps : kSameCornerUlpsRounded;
    std::vector<double> radius = LargestMagnitudes(region.vertices, d);
    for (double& r : radius) r *= ulps * FLT_EPSILON;
    const float* v = region.vertices.data();
    // Vertex indices and the entries in the sort keys are 32-bit.
    if (entries >= CornerGrid::kNone) throw std::length_error("too many vertex entries to tell the corners apart");
    // Entry after entry (facet after facet), each joins the nearest vertex
    // within the radius that its facet does not have yet, or makes a new
    // one. A vertex is compared by the coordinates of its first entry, so
    // merging never chains; the corners of one facet are distinct, so an
    // entry never joins a vertex its facet already has.
    // Every corner lies on d facets or more, so there are about entries / d.
    CornerGrid grid(d, std::move(radius), entries / d + 1);
    ExactCorners exact(d, entries / d + 1);
    for (std::size_t f = 0; f + 1 < region.vertexStarts.size(); ++f) {
        const std::size_t end = std::min(region.vertexStarts[f + 1], entries);
        const auto facet = static_cast<std::uint32_t>(f);
        for (std::size_t e = region.vertexStarts[f]; e < end; ++e) {
            const float* p = v + e * d;
            const bool finite = exact.Finite(p);
            std::uint32_t k = finite ? exact.Find(p, facet, grid) : CornerGrid::kNone;
            if (k == CornerGrid::kNone) k = grid.Nearest(p, facet);
            if (k == CornerGrid::kNone) {
                k = grid.Add(p, facet, e);
                if (finite) exact.Add(k, p, grid);
            } else {
                grid.Take(k, facet, e, p);
            }
            table.entryIndex[e] = k;
        }
    }
    // Entries past the last facet (none in a well-formed region) each stand alone.
    for (std::size_t e = 0; e < entries; ++e) {
        if (table.entryIndex[e] == kUnset) table.entryIndex[e] = grid.Add(v + e * d, CornerGrid::kNone, e);
    }

    // Each vertex takes the coordinates of its entry of least first
    // coordinate (the lowest entry among equals), and the vertices are
    // numbered in ascending order of those, so the table does not depend on
    // the order of the facets. The keys (first coordinate's bits in an
    // order that sorts as the floats do, then the entry) sort as integers.
    const std::size_t count = grid.Count();
    std::vector<std::uint64_t> keys(count);
    for (std::size_t k = 0; k < count; ++k) keys[k] = SortKey(grid.LeadX(k)) << 32 | static_cast<std::uint64_t>(grid.Lead(k));
    std::sort(keys.begin(), keys.end());
    std::vector<std::size_t> number(count);
    table.coordinates.resize(count * d);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = static_cast<std::size_t>(keys[i] & 0xffffffffu);
        number[table.entryIndex[e]] = i;
        std::copy(v + e * d, v + e * d + d, table.coordinates.begin() + static_cast<std::ptrdiff_t>(i * d));
    }
    for (std::size_t& k : table.entryIndex) k = number[k];
    return table;
}

}  // namespace quorvel
