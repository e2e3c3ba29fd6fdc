#include "geometry/pulling_triangulation.h"

#include <algorithm>

namespace quorvel::detail {

namespace {

using Word = std::uint64_t;

// The kept triangulations hold at most this many corner numbers (16 MiB);
// past that the facets are triangulated without keeping theirs.
constexpr std::size_t kMostKeptCorners = std::size_t{1} << 22;

// Bits set in x, without relying on a popcount instruction.
std::size_t Bits(Word x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<std::size_t>((x * 0x0101010101010101ull) >> 56);
}

std::size_t Count(const Word* set, std::size_t words) {
    std::size_t n = 0;
    for (std::size_t w = 0; w < words; ++w) n += Bits(set[w]);
    return n;
}

bool Has(const Word* set, std::size_t i) { return (set[i / 64] >> (i % 64) & 1u) != 0; }

// Whether every element of a is in b.
bool Within(const Word* a, const Word* b, std::size_t words) {
    for (std::size_t w = 0; w < words; ++w) {
        if ((a[w] & ~b[w]) != 0) return false;
    }
    return true;
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t x) {
    hash ^= x + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash * 0xff51afd7ed558ccdull;
}

}  // namespace

PullingTriangulation::PullingTriangulation(const CornerIncidence& incidence)
    : incidence_(incidence), looks_(incidence.FacetCount(), Look{0, 0}) {}

bool PullingTriangulation::Triangulate(std::size_t f, int dimension, std::vector<std::size_t>& simplices) {
    simplices.clear();
    if (dimension < 1 || f >= incidence_.FacetCount()) return false;
    // The facets are mostly taken one after another.
    incidence_.Prefetch(f + 2, 2);
    incidence_.Prefetch(f + 1, 1);
    corners_ = incidence_.CornersBegin(f);
    cornerCount_ = static_cast<std::size_t>(incidence_.CornersEnd(f) - corners_);
    words_ = std::max<std::size_t>(1, (cornerCount_ + 63) / 64);
    const auto levels = static_cast<std::size_t>(dimension) + 1;
    if (faces_.size() < levels) {
        faces_.resize(levels);
        kept_.resize(levels);
    }
    face_.assign(levels * words_, 0);
    chain_.assign(levels, 0);
    facet_ = f;
    for (std::size_t i = 0; i < cornerCount_; ++i) face_[i / 64] |= Word{1} << (i % 64);
    simplexCorners_.clear();

    bool whole = false;
    if (cornerCount_ <= levels || dimension <= 1) {
        // A simplex, or too few corners or too low a dimension to split.
        whole = Pull(0, dimension);
    } else {
        RidgesOf(dimension);
        std::uint64_t key = Mix(Mix(0, static_cast<std::uint64_t>(dimension)), cornerCount_);
        for (std::size_t w = 0; w < kept_[0] * words_; ++w) key = Mix(key, faces_[0][w]);
        if (const Known* known = Find(key, dimension)) {
            const std::uint32_t* rows = incidence_.RowsBegin(f);
            simplices.resize(known->simplicesEnd - known->simplicesBegin);
            for (std::size_t i = 0; i < simplices.size(); ++i)
                simplices[i] = rows[knownSimplices_[known->simplicesBegin + i]];
            return known->whole;
        }
        whole = Pull(0, dimension);
        Keep(key, dimension, whole);
    }
    const std::uint32_t* rows = incidence_.RowsBegin(f);
    simplices.resize(simplexCorners_.size());
    for (std::size_t i = 0; i < simplices.size(); ++i) simplices[i] = rows[simplexCorners_[i]];
    return whole;
}

const PullingTriangulation::Known* PullingTriangulation::Find(std::uint64_t key, int dimension) const {
    const auto at = knownByKey_.find(key);
    if (at == knownByKey_.end()) return nullptr;
    const std::size_t length = kept_[0] * words_;
    for (const std::size_t i : at->second) {
        const Known& known = known_[i];
        if (known.dimension != dimension || known.corners != cornerCount_ ||
            known.ridgesEnd - known.ridgesBegin != length)
            continue;
        if (std::equal(faces_[0].begin(), faces_[0].begin() + static_cast<std::ptrdiff_t>(length),
                       knownRidges_.begin() + static_cast<std::ptrdiff_t>(known.ridgesBegin))) {
            return &known;
        }
    }
    return nullptr;
}

void PullingTriangulation::Keep(std::uint64_t key, int dimension, bool whole) {
    if (knownSimplices_.size() + simplexCorners_.size() > kMostKeptCorners) return;
    const std::size_t length = kept_[0] * words_;
    Known known{knownRidges_.size(),
                knownRidges_.size() + length,
                knownSimplices_.size(),
                knownSimplices_.size() + simplexCorners_.size(),
                dimension,
                cornerCount_,
                whole};
    knownRidges_.insert(knownRidges_.end(), faces_[0].begin(), faces_[0].begin() + static_cast<std::ptrdiff_t>(length));
    knownSimplices_.insert(knownSimplices_.end(), simplexCorners_.begin(), simplexCorners_.end());
    knownByKey_[key].push_back(known_.size());
    known_.push_back(known);
}

// Face(depth) is a k-face; chain_[0, depth) the corners pulled above it.
// Its faces at depth 0 are the facet's ridges, found before.
bool PullingTriangulation::Pull(std::size_t depth, int k) {
    const Word* face = Face(depth);
    const auto corners = static_cast<std::size_t>(k) + 1;
    const std::size_t size = Count(face, words_);
    if (size == corners) {
        std::size_t at = depth;
        for (std::size_t w = 0; w < words_; ++w) {
            for (Word bits = face[w]; bits != 0; bits &= bits - 1) {
                chain_[at++] = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
            }
        }
        simplexCorners_.insert(simplexCorners_.end(), chain_.begin(), chain_.end());
        return true;
    }
    if (size < corners || k <= 1) return false;
    if (depth > 0) FacesOf(depth, k);
    if (kept_[depth] < corners) return false;
    std::size_t apex = 0;
    while (!Has(face, apex)) ++apex;
    chain_[depth] = static_cast<std::uint32_t>(apex);
    for (std::size_t i = 0; i < kept_[depth]; ++i) {
        const Word* sub = Found(depth, i);
        if (Has(sub, apex)) continue;  // a cone of height 0
        std::copy(sub, sub + words_, Face(depth + 1));
        if (!Pull(depth + 1, k - 1)) return false;
    }
    return true;
}

// The ridges of the facet, the corners it shares with each facet on its
// corners (gathered corner after corner), the largest of them kept, in
// ascending order of their words so that they do not depend on the
// numbers of the other facets.
void PullingTriangulation::RidgesOf(int k) {
    std::vector<Word>& found = faces_[0];
    std::size_t count = 0;
    if (++stamp_ == 0) {
        std::fill(looks_.begin(), looks_.end(), Look{0, 0});
        stamp_ = 1;
    }
    for (std::size_t i = 0; i < cornerCount_; ++i) {
        const std::uint32_t corner = corners_[i];
        for (const std::uint32_t* h = incidence_.FacetsBegin(corner); h != incidence_.FacetsEnd(corner); ++h) {
            if (*h == facet_) continue;
            Look& look = looks_[*h];
            if (look.stamp != stamp_) {
                look = Look{stamp_, static_cast<std::uint32_t>(count++)};
                if (found.size() < count * words_) found.resize(2 * count * words_);
                std::fill(found.begin() + static_cast<std::ptrdiff_t>((count - 1) * words_),
                          found.begin() + static_cast<std::ptrdiff_t>(count * words_), 0);
            }
            found[look.slot * words_ + i / 64] |= Word{1} << (i % 64);
        }
    }
    const std::size_t kept = KeepLargest(0, count, k);
    order_.resize(kept);
    for (std::size_t i = 0; i < kept; ++i) order_[i] = i;
    const std::size_t words = words_;
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return std::lexicographical_compare(found.begin() + static_cast<std::ptrdiff_t>(a * words),
                                            found.begin() + static_cast<std::ptrdiff_t>((a + 1) * words),
                                            found.begin() + static_cast<std::ptrdiff_t>(b * words),
                                            found.begin() + static_cast<std::ptrdiff_t>((b + 1) * words));
    });
    keptSets_.clear();
    for (const std::size_t i : order_)
        keptSets_.insert(keptSets_.end(), found.begin() + static_cast<std::ptrdiff_t>(i * words),
                         found.begin() + static_cast<std::ptrdiff_t>((i + 1) * words));
    std::copy(keptSets_.begin(), keptSets_.end(), found.begin());
    kept_[0] = kept;
}

// The (k-1)-faces of the k-face Face(depth), depth > 0, a facet of the
// face P above it, into Found(depth, 0 .. kept_[depth]): every facet of S
// is a ridge of P, the corners S shares with another facet of P.
void PullingTriangulation::FacesOf(std::size_t depth, int k) {
    std::vector<Word>& found = faces_[depth];
    const std::size_t count = kept_[depth - 1];
    if (found.size() < count * words_) found.resize(2 * count * words_);
    const Word* face = Face(depth);
    for (std::size_t i = 0; i < count; ++i) {
        Word* set = found.data() + i * words_;
        const Word* sibling = Found(depth - 1, i);
        for (std::size_t w = 0; w < words_; ++w) set[w] = face[w] & sibling[w];
    }
    kept_[depth] = KeepLargest(depth, count, k);
}

// Of the `count` sets in Found(depth, .), keeps the (k-1)-faces of the
// k-face Face(depth) at the front and returns how many. They have k corners
// or more and fewer than the face. Below the facet, the faces that large
// are the facets of S, each once (a ridge of P lies on two facets of P), as
// long as no face of lower dimension can have k corners: faces of dimension
// 1 or less have at most two, so up to k = 3. Otherwise keep the largest
// sets, each once: larger sets first, then those that lie in none kept
// before.
std::size_t PullingTriangulation::KeepLargest(std::size_t depth, std::size_t count, int k) {
    std::vector<Word>& found = faces_[depth];
    const auto least = static_cast<std::size_t>(k);
    const std::size_t size = Count(Face(depth), words_);
    if (depth > 0 && k <= 3) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t s = Count(found.data() + i * words_, words_);
            if (s < least || s >= size) continue;
            if (kept != i)
                std::copy(found.data() + i * words_, found.data() + (i + 1) * words_, found.data() + kept * words_);
            ++kept;
        }
        return kept;
    }
    sizes_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t s = Count(found.data() + i * words_, words_);
        if (s >= least && s < size) sizes_.emplace_back(s, i);
    }
    std::sort(sizes_.begin(), sizes_.end(),
              [](const std::pair<std::size_t, std::size_t>& a, const std::pair<std::size_t, std::size_t>& b) {
                  return a.first > b.first || (a.first == b.first && a.second < b.second);
              });
    keptSets_.clear();
    std::size_t kept = 0;
    for (const auto& entry : sizes_) {
        const Word* set = found.data() + entry.second * words_;
        bool inside = false;
        for (std::size_t j = 0; j < kept && !inside; ++j) inside = Within(set, keptSets_.data() + j * words_, words_);
        if (!inside) {
            keptSets_.insert(keptSets_.end(), set, set + words_);
            ++kept;
        }
    }
    std::copy(keptSets_.begin(), keptSets_.end(), found.begin());
    return kept;
}

}  // namespace quorvel::detail
