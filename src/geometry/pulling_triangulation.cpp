#include "geometry/pulling_triangulation.h"

#include <algorithm>

namespace quorvel::detail {

namespace {

using Word = std::uint64_t;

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

}  // namespace

PullingTriangulation::PullingTriangulation(const CornerIncidence& incidence)
    : incidence_(incidence), seen_(incidence.FacetCount(), 0), slotOf_(incidence.FacetCount(), 0) {}

bool PullingTriangulation::Triangulate(std::size_t f, int dimension, std::vector<std::size_t>& simplices) {
    simplices.clear();
    if (dimension < 1 || f >= incidence_.FacetCount()) return false;
    corners_ = incidence_.CornersBegin(f);
    rows_ = incidence_.RowsBegin(f);
    cornerCount_ = static_cast<std::size_t>(incidence_.CornersEnd(f) - corners_);
    words_ = std::max<std::size_t>(1, (cornerCount_ + 63) / 64);
    const auto levels = static_cast<std::size_t>(dimension) + 1;
    if (faces_.size() < levels) {
        faces_.resize(levels);
        kept_.resize(levels);
    }
    face_.assign(levels * words_, 0);
    chain_.assign(levels, 0);
    simplices_ = &simplices;
    facet_ = f;
    for (std::size_t i = 0; i < cornerCount_; ++i) face_[i / 64] |= Word{1} << (i % 64);
    return Pull(0, dimension);
}

// Face(depth) is a k-face; chain_[0, depth) the corners pulled above it.
bool PullingTriangulation::Pull(std::size_t depth, int k) {
    const Word* face = Face(depth);
    const auto corners = static_cast<std::size_t>(k) + 1;
    const std::size_t size = Count(face, words_);
    if (size == corners) {
        std::size_t at = depth;
        for (std::size_t w = 0; w < words_; ++w) {
            for (Word bits = face[w]; bits != 0; bits &= bits - 1) {
                chain_[at++] = rows_[w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))];
            }
        }
        simplices_->insert(simplices_->end(), chain_.begin(), chain_.end());
        return true;
    }
    if (size < corners || k <= 1) return false;
    FacesOf(depth, k);
    if (kept_[depth] < corners) return false;
    std::size_t apex = 0;
    while (!Has(face, apex)) ++apex;
    chain_[depth] = rows_[apex];
    for (std::size_t i = 0; i < kept_[depth]; ++i) {
        const Word* sub = Found(depth, i);
        if (Has(sub, apex)) continue;  // a cone of height 0
        std::copy(sub, sub + words_, Face(depth + 1));
        if (!Pull(depth + 1, k - 1)) return false;
    }
    return true;
}

// The (k-1)-faces of the k-face Face(depth) into Found(depth, 0 .. kept_[depth]).
// Of the facet itself: the corners it shares with each facet on its
// corners, gathered corner after corner. Of a face S one level down, a
// facet of the face P above it: every facet of S is a ridge of P, the
// corners S shares with another facet of P.
void PullingTriangulation::FacesOf(std::size_t depth, int k) {
    const Word* face = Face(depth);
    std::vector<Word>& found = faces_[depth];
    std::size_t count = 0;
    auto slot = [&]() -> Word* {
        ++count;
        if (found.size() < count * words_) found.resize(2 * count * words_);
        Word* set = found.data() + (count - 1) * words_;
        std::fill(set, set + words_, 0);
        return set;
    };
    if (depth == 0) {
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            stamp_ = 1;
        }
        for (std::size_t i = 0; i < cornerCount_; ++i) {
            const std::size_t corner = corners_[i];
            for (const std::size_t* h = incidence_.FacetsBegin(corner); h != incidence_.FacetsEnd(corner); ++h) {
                if (*h == facet_) continue;
                if (seen_[*h] != stamp_) {
                    seen_[*h] = stamp_;
                    slotOf_[*h] = static_cast<std::uint32_t>(count);
                    slot();
                }
                found[slotOf_[*h] * words_ + i / 64] |= Word{1} << (i % 64);
            }
        }
    } else {
        for (std::size_t i = 0; i < kept_[depth - 1]; ++i) {
            Word* set = slot();
            face = Face(depth);
            const Word* sibling = Found(depth - 1, i);
            for (std::size_t w = 0; w < words_; ++w) set[w] = face[w] & sibling[w];
        }
    }
    // The (k-1)-faces have k corners or more and fewer than the face. Below
    // the facet, the faces that large are the facets of S, each once (a
    // ridge of P lies on two facets of P), as long as no face of lower
    // dimension can have k corners: faces of dimension 1 or less have at
    // most two, so up to k = 3. Otherwise keep the largest sets, each once:
    // larger sets first, then those that lie in none kept before.
    const auto least = static_cast<std::size_t>(k);
    const std::size_t size = Count(Face(depth), words_);
    if (depth > 0 && k <= 3) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t s = Count(found.data() + i * words_, words_);
            if (s < least || s >= size) continue;
            if (kept != i) std::copy(found.data() + i * words_, found.data() + (i + 1) * words_, found.data() + kept * words_);
            ++kept;
        }
        kept_[depth] = kept;
        return;
    }
    sizes_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t s = Count(found.data() + i * words_, words_);
        if (s >= least && s < size) sizes_.emplace_back(s, i);
    }
    std::sort(sizes_.begin(), sizes_.end(), [](const std::pair<std::size_t, std::size_t>& a,
                                               const std::pair<std::size_t, std::size_t>& b) {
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
    kept_[depth] = kept;
}

}  // namespace quorvel::detail
