#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <utility>
#include "geometry/distinct_vertices.h"
#include "geometry/key_table.h"
#include "quorvel/region_measures.h"

namespace quorvel {

namespace {

// Entries of one corner are identified by the key of their arrangement
// (Region::vertexKeys; the tied method's corners in space by their exact
// coordinates), or by equal float coordinates. Entries without a key (a
// region a caller built, or the tied method's corners in four or more
// dimensions, which are rounded from sums in double) join a corner within
// this share of
// the region's size, the largest coordinate range of its vertices: far below
// any edge the data can give, and never a share of the coordinates'
// magnitude, which at an offset can exceed the region itself.
constexpr double kSameCornerShare = 0x1p-20;

// The grid cells are this many merge radii wide, so that the box of an
// entry's radius usually lies in its own cell and rarely needs a neighbour
// cell looked up.
constexpr double kCellRadii = 64.0;

// The largest range of a coordinate among `rows` rows of d values, over the
// values that are finite.
double LargestRange(const float* values, std::size_t rows, std::size_t d) {
    std::vector<double> low(d, INFINITY), high(d, -INFINITY);
    for (std::size_t row = 0; row < rows * d; row += d) {
        for (std::size_t j = 0; j < d; ++j) {
            const double x = values[row + j];
            if (!std::isfinite(x)) continue;
            low[j] = std::min(low[j], x);
            high[j] = std::max(high[j], x);
        }
    }
    double range = 0.0;
    for (std::size_t j = 0; j < d; ++j) {
        if (high[j] >= low[j]) range = std::max(range, high[j] - low[j]);
    }
    return range;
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

// Rounds x / cell down, without a call into the maths library. A value that
// is no number, or too far out for a cell number, takes cell 0 or an extreme
// cell: its entry is compared by its coordinates anyway, and a value that is
// no number is within no radius of any vertex.
std::int64_t CellOf(double x, double inverseCell) {
    constexpr double kFarthest = 4.0e18;  // below 2^63, with room for the cells around
    const double q = x * inverseCell;
    if (!(q > -kFarthest && q < kFarthest)) {
        if (q >= kFarthest) return static_cast<std::int64_t>(kFarthest);
        return q <= -kFarthest ? -static_cast<std::int64_t>(kFarthest) : 0;
    }
    const auto i = static_cast<std::int64_t>(q);
    return static_cast<double>(i) > q ? i - 1 : i;
}

// Asks for the memory at p ahead of its use. The optimiser may drop a plain
// __builtin_prefetch in an inlined loop body as dead code, so on x86 it is
// an instruction the compiler keeps.
inline void Prefetch(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

// The bits of x with -0 as 0, so that equal floats have equal bits.
std::uint32_t Bits(float x) {
    if (x == 0.0f) x = 0.0f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// What the merge knows of each vertex: the last facet that took it, in an
// array of its own (every entry looks at it), and the entry that leads it
// (of least first coordinate, the lowest entry of equals) with that first
// coordinate.
struct VertexState {
    struct Lead {
        std::uint32_t entry;
        float x;
    };
    std::vector<std::uint32_t> facet;
    std::vector<Lead> lead;

    std::uint32_t Add(std::uint32_t takenBy, std::size_t e, float x) {
        const auto k = static_cast<std::uint32_t>(facet.size());
        facet.push_back(takenBy);
        lead.push_back({static_cast<std::uint32_t>(e), x});
        return k;
    }

    // Vertex k taken by `takenBy` with entry e at p: e leads the vertex
    // when its first coordinate is the least so far (the lowest entry of
    // equals). An entry with the bits of the vertex's first entry never
    // leads it: its first coordinate is no less than the least so far, and
    // it comes after the entry that leads.
    void Take(std::uint32_t k, std::uint32_t takenBy, std::size_t e, const float* p) {
        facet[k] = takenBy;
        Lead& l = lead[k];
        if (p[0] < l.x || (p[0] == l.x && e < l.entry)) l = {static_cast<std::uint32_t>(e), p[0]};
    }
};

// The distinct vertices found so far, in a hash grid: the vertices of each
// grid cell are chained through one slot of a power-of-two table (cells
// that share a slot share its chain; the distance test tells them apart).
// A record holds a vertex's coordinates (its first entry's) and its chain
// link.
class CornerGrid {
public:
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

    CornerGrid(std::size_t dimension, std::vector<double> radius, std::size_t expected)
        : d_(dimension), stride_(dimension + 1), radius_(std::move(radius)) {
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
    std::uint32_t Nearest(const float* p, std::uint32_t facet, const VertexState& state) {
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
                if (state.facet[k] != facet) {
                    double distance = 0.0;
                    bool within = true;
                    for (std::size_t j = 0; j < d_; ++j) {
                        float q = 0.0f;
                        std::memcpy(&q, record + j, sizeof q);
                        const double apart = std::fabs(static_cast<double>(p[j]) - static_cast<double>(q));
                        within = within && apart <= radius_[j];
                        distance = std::max(distance, radius_[j] > 0.0 ? apart / radius_[j] : apart);
                    }
                    if (within &&
                        (best == kNone || distance < bestDistance || (distance == bestDistance && k < best))) {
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

    // The slot of p's own cell, for a look ahead.
    const std::uint32_t* HomeSlot(const float* p) const {
        std::uint64_t hash = 0;
        for (std::size_t j = 0; j < d_; ++j) hash = MixCell(hash, CellOf(static_cast<double>(p[j]), inverseCell_[j]));
        return head_.data() + Slot(hash);
    }

    // Adds vertex k (the next) at p.
    void Add(std::uint32_t k, const float* p) {
        std::uint64_t hash = 0;
        for (std::size_t j = 0; j < d_; ++j) hash = MixCell(hash, CellOf(static_cast<double>(p[j]), inverseCell_[j]));
        const std::size_t slot = Slot(hash);
        const std::size_t at = records_.size();
        records_.resize(at + stride_);
        static_assert(sizeof(float) == sizeof(std::uint32_t), "a coordinate fills one word of a record");
        std::memcpy(records_.data() + at, p, d_ * sizeof(float));
        records_[at + d_] = head_[slot];
        head_[slot] = k;
    }

private:
    std::size_t Slot(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> 17 ^ hash) & mask_; }

    std::size_t d_;
    std::size_t stride_;  // words of a record: d coordinates, next
    std::vector<double> radius_;
    std::vector<double> inverseCell_;
    std::size_t mask_ = 0;
    std::vector<std::uint32_t> head_;
    std::vector<std::uint32_t> records_;
    std::vector<std::int64_t> low_, span_, at_;
};

// The vertices found so far by the exact bits of their coordinates (-0 as
// 0), in an open-addressing table whose slots hold those bits and the
// vertex number side by side, so that a probe reads one place in memory.
// Most entries of a corner carry the same float bits as its first entry:
// such an entry is at distance 0 from that vertex, the least distance there
// is, so the vertex found here is the one the radius search finds, and the
// search is needed only for the entries with no exact match.
class ExactCorners {
public:
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

    ExactCorners(std::size_t dimension, std::size_t expected) : d_(dimension), words_(dimension + 1) {
        std::size_t slots = 16;
        while (slots < 2 * expected) slots *= 2;
        Resize(slots);
    }

    // Whether all coordinates of p are finite: an entry with a coordinate
    // that is not is within no radius of anything, exact bits or not.
    bool Finite(const float* p) const {
        for (std::size_t j = 0; j < d_; ++j) {
            if (!std::isfinite(p[j])) return false;
        }
        return true;
    }

    std::uint64_t Hash(const float* p) const {
        std::uint64_t hash = kHashStart;
        for (std::size_t j = 0; j < d_; ++j) hash = Mix(hash, Bits(p[j]));
        return hash ^ hash >> 29;
    }

    // Asks for the slot where a search with this hash starts.
    void PrefetchSlot(std::uint64_t hash) const {
        const std::uint32_t* slot = slots_.data() + (static_cast<std::size_t>(hash) & mask_) * words_;
        quorvel::Prefetch(slot);
        quorvel::Prefetch(slot + words_ - 1);
    }

    // The lowest vertex whose coordinates equal p (finite, of hash `hash`)
    // that `facet` has not taken; kNone when there is none.
    std::uint32_t Find(const float* p, std::uint64_t hash, std::uint32_t facet, const VertexState& state) const {
        std::uint32_t best = kNone;
        for (std::size_t s = static_cast<std::size_t>(hash) & mask_;; s = (s + 1) & mask_) {
            const std::uint32_t* slot = slots_.data() + s * words_;
            const std::uint32_t k = slot[d_];
            if (k == kNone) break;
            if (k < best && Same(slot, p) && state.facet[k] != facet) best = k;
        }
        return best;
    }

    // Adds vertex k at p (finite, of hash `hash`), growing the table to keep
    // it at most half full.
    void Add(std::uint32_t k, const float* p, std::uint64_t hash) {
        if (2 * ++count_ > Slots()) {
            std::vector<std::uint32_t> old;
            old.swap(slots_);
            Resize(2 * old.size() / words_);
            for (std::size_t s = 0; s < old.size(); s += words_) {
                if (old[s + d_] == kNone) continue;
                std::uint64_t rehash = kHashStart;
                for (std::size_t j = 0; j < d_; ++j) rehash = Mix(rehash, old[s + j]);
                Place(old[s + d_], old.data() + s, rehash ^ rehash >> 29);
            }
        }
        bits_.resize(d_);
        for (std::size_t j = 0; j < d_; ++j) bits_[j] = Bits(p[j]);
        Place(k, bits_.data(), hash);
    }

private:
    static constexpr std::uint64_t kHashStart = 0x243f6a8885a308d3ull;
    static std::uint64_t Mix(std::uint64_t hash, std::uint32_t bits) { return (hash ^ bits) * 0x9e3779b97f4a7c15ull; }
    std::size_t Slots() const { return slots_.size() / words_; }
    void Resize(std::size_t slots) {
        slots_.assign(slots * words_, kNone);
        mask_ = slots - 1;
    }
    bool Same(const std::uint32_t* slot, const float* p) const {
        for (std::size_t j = 0; j < d_; ++j) {
            if (slot[j] != Bits(p[j])) return false;
        }
        return true;
    }
    void Place(std::uint32_t k, const std::uint32_t* bits, std::uint64_t hash) {
        std::size_t s = static_cast<std::size_t>(hash) & mask_;
        while (slots_[s * words_ + d_] != kNone) s = (s + 1) & mask_;
        std::copy(bits, bits + d_, slots_.begin() + static_cast<std::ptrdiff_t>(s * words_));
        slots_[s * words_ + d_] = k;
    }

    std::size_t d_;
    std::size_t words_;  // of a slot: d coordinates' bits, the vertex
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
    std::vector<std::uint32_t> slots_;
    std::vector<std::uint32_t> bits_;
};

}  // namespace

namespace detail {

EntryCorners MergeEntries(const float* vertices, std::size_t entries, std::size_t d,
                          const std::vector<std::size_t>& vertexStarts, const std::uint64_t* keys) {
    EntryCorners merged;
    if (d < 1 || entries == 0) return merged;
    // Vertex indices and the entries are 32-bit.
    if (entries >= CornerGrid::kNone) throw std::length_error("too many vertex entries to tell the corners apart");
    merged.corner.assign(entries, CornerGrid::kNone);
    const float* v = vertices;
    const auto keyOf = [&](std::size_t e) { return keys != nullptr ? keys[e] : std::uint64_t{0}; };
    bool keyless = keys == nullptr;
    for (std::size_t e = 0; e < entries && !keyless; ++e) keyless = keys[e] == 0;

    // Entry after entry (facet after facet), each joins the corner of its
    // key that its facet does not have yet: two corners whose floats agree
    // (closer than their spacing at an offset) stay two. An entry without a
    // key joins the corner of its exact coordinates, or else the nearest
    // within the radius, compared by its first entry's coordinates, so that
    // merging never chains. The corners of one facet are distinct, so an
    // entry never joins a corner its facet already has. Every corner lies on
    // d facets or more, so there are at most about entries / d.
    const std::size_t expected = entries / d + 1;
    const double radius =
        keyless ? kSameCornerShare * LargestRange(v, entries, d) : 0.0;
    CornerGrid grid(d, std::vector<double>(d, radius), keyless ? expected : 0);
    ExactCorners exact(d, keyless ? expected : 0);
    // A corner lies on d facets or more; in space most on three or four.
    KeyTable byKey(keys != nullptr ? entries / (d + 1) + 1 : 0);
    VertexState state;
    state.facet.reserve(expected);
    state.lead.reserve(expected);
    // The slots an entry a few ahead will look at are asked for before it
    // comes, so that their memory arrives while the entries before it are
    // merged.
    constexpr std::size_t kAhead = 16;
    for (std::size_t f = 0; f + 1 < vertexStarts.size(); ++f) {
        const std::size_t end = std::min(vertexStarts[f + 1], entries);
        const auto facet = static_cast<std::uint32_t>(f);
        for (std::size_t e = vertexStarts[f]; e < end; ++e) {
            if (keyless && e + kAhead < entries) {
                const float* ahead = v + (e + kAhead) * d;
                exact.PrefetchSlot(exact.Hash(ahead));
            }
            const float* p = v + e * d;
            const std::uint64_t key = keyOf(e);
            std::uint32_t k = key != 0 ? byKey.Find(key) : KeyTable::kNone;
            if (k != CornerGrid::kNone && state.facet[k] == facet) k = CornerGrid::kNone;
            // Coordinates count only where some entry has no key.
            const bool finite = keyless && exact.Finite(p);
            const std::uint64_t hash = finite ? exact.Hash(p) : 0;
            if (k == CornerGrid::kNone && key == 0 && finite) k = exact.Find(p, hash, facet, state);
            if (k == CornerGrid::kNone && key == 0) k = grid.Nearest(p, facet, state);
            if (k == CornerGrid::kNone) {
                k = state.Add(facet, e, p[0]);
                if (keyless) grid.Add(k, p);
                if (finite) exact.Add(k, p, hash);
            } else {
                state.Take(k, facet, e, p);
            }
            if (key != 0) {
                std::uint32_t& known = byKey.At(key);
                if (known == KeyTable::kNone) known = k;
            }
            merged.corner[e] = k;
        }
    }
    // Entries past the last facet (none in a well-formed region) each stand alone.
    for (std::size_t e = 0; e < entries; ++e) {
        if (merged.corner[e] != CornerGrid::kNone) continue;
        const std::uint32_t k = state.Add(CornerGrid::kNone, e, v[e * d]);
        if (keyless) grid.Add(k, v + e * d);
        merged.corner[e] = k;
    }
    merged.lead.resize(state.lead.size());
    for (std::size_t k = 0; k < state.lead.size(); ++k) merged.lead[k] = state.lead[k].entry;
    return merged;
}

EntryCorners MergeEntries(const Region& region) {
    if (!region.Computed() || region.dimension < 1) return EntryCorners{};
    const std::size_t entries = region.VertexCount();
    const bool keyed = region.vertexKeys.size() == entries;
    return MergeEntries(region.vertices.data(), entries, static_cast<std::size_t>(region.dimension),
                        region.vertexStarts, keyed ? region.vertexKeys.data() : nullptr);
}

}  // namespace detail

DistinctVertexTable DistinctVertices(const Region& region) {
    DistinctVertexTable table;
    if (!region.Computed() || region.dimension < 1) return table;
    table.dimension = region.dimension;
    const auto d = static_cast<std::size_t>(region.dimension);
    const detail::EntryCorners merged = detail::MergeEntries(region);
    const float* v = region.vertices.data();

    // Each vertex takes the coordinates of its entry of least first
    // coordinate (the lowest entry among equals), and the vertices are
    // numbered in ascending order of those, so the table does not depend on
    // the order of the facets. The keys (first coordinate's bits in an
    // order that sorts as the floats do, then the entry) sort as integers.
    const std::size_t count = merged.Count();
    std::vector<std::uint64_t> keys(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t e = merged.lead[k];
        keys[k] = SortKey(v[e * d]) << 32 | static_cast<std::uint64_t>(e);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::size_t> number(count);
    table.coordinates.resize(count * d);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = static_cast<std::size_t>(keys[i] & 0xffffffffu);
        number[merged.corner[e]] = i;
        std::copy(v + e * d, v + e * d + d, table.coordinates.begin() + static_cast<std::ptrdiff_t>(i * d));
    }
    table.entryIndex.resize(merged.corner.size());
    for (std::size_t e = 0; e < merged.corner.size(); ++e) table.entryIndex[e] = number[merged.corner[e]];
    return table;
}

}  // namespace quorvel
