#include "geometry/corner_incidence.h"

#include <algorithm>
#include <stdexcept>

namespace quorvel::detail {

namespace {

constexpr std::uint32_t kNoCorner = static_cast<std::uint32_t>(-1);

// The optimiser may drop a plain __builtin_prefetch in an inlined loop as
// dead code, so on x86 it is an instruction the compiler keeps.
inline void PrefetchLine(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

}  // namespace

void CornerIncidence::Prefetch(std::size_t f, int ahead) const {
    if (f >= FacetCount()) return;
    for (std::size_t i = facetStarts_[f]; i < facetStarts_[f + 1]; ++i) {
        const std::uint32_t k = corners_[i];
        if (ahead >= 2) {
            PrefetchLine(cornerStarts_.data() + k);
        } else {
            PrefetchLine(facets_.data() + cornerStarts_[k]);
        }
    }
}

CornerIncidence::CornerIncidence(const DistinctVertexTable& table, const std::vector<std::size_t>& vertexStarts) {
    // The table's corners are renumbered in the order the facets first
    // reach them, so that facets found one after another look at nearby
    // corners.
    const std::size_t entries = table.entryIndex.size();
    if (entries >= kNoCorner || table.Count() >= kNoCorner)
        throw std::length_error("too many corners for the face lattice");
    std::vector<std::uint32_t> number(table.Count(), kNoCorner);
    std::vector<std::uint32_t> corner(entries, kNoCorner);
    std::uint32_t numbered = 0;
    const std::size_t facets = vertexStarts.empty() ? 0 : vertexStarts.size() - 1;
    for (std::size_t f = 0; f < facets; ++f) {
        for (std::size_t e = vertexStarts[f]; e < vertexStarts[f + 1] && e < entries; ++e) {
            const std::size_t k = table.entryIndex[e];
            if (k >= table.Count()) continue;
            if (number[k] == kNoCorner) number[k] = numbered++;
            corner[e] = number[k];
        }
    }
    Build([&](std::size_t e) { return corner[e]; }, entries, numbered, vertexStarts);
}

CornerIncidence::CornerIncidence(const std::vector<std::uint32_t>& entryCorner, std::size_t corners,
                                 const std::vector<std::size_t>& vertexStarts) {
    Build([&](std::size_t e) { return entryCorner[e] < corners ? entryCorner[e] : kNoCorner; }, entryCorner.size(),
          corners, vertexStarts);
}

template <typename CornerOf>
void CornerIncidence::Build(CornerOf corner, std::size_t entries, std::size_t corners,
                            const std::vector<std::size_t>& vertexStarts) {
    const std::size_t facets = vertexStarts.empty() ? 0 : vertexStarts.size() - 1;
    if (facets >= kNoCorner) throw std::length_error("too many facets for the face lattice");
    facetStarts_.assign(facets + 1, 0);
    corners_.reserve(entries);
    rows_.reserve(entries);
    // The last facet that listed each corner, so that a corner listed twice
    // by one facet counts once.
    std::vector<std::uint32_t> listedBy(corners, kNoCorner);
    cornerStarts_.assign(corners + 1, 0);
    for (std::size_t f = 0; f < facets; ++f) {
        const std::size_t begin = vertexStarts[f];
        for (std::size_t e = begin; e < vertexStarts[f + 1] && e < entries; ++e) {
            const std::uint32_t k = corner(e);
            if (k == kNoCorner || listedBy[k] == f) continue;
            listedBy[k] = static_cast<std::uint32_t>(f);
            corners_.push_back(k);
            rows_.push_back(static_cast<std::uint32_t>(e - begin));
            ++cornerStarts_[k + 1];
        }
        facetStarts_[f + 1] = corners_.size();
    }
    // Facet after facet, so each corner's facets come out ascending.
    for (std::size_t k = 0; k < corners; ++k) cornerStarts_[k + 1] += cornerStarts_[k];
    facets_.resize(corners_.size());
    std::vector<std::size_t> fill(cornerStarts_.begin(), cornerStarts_.end() - 1);
    for (std::size_t f = 0; f < facets; ++f) {
        for (std::size_t i = facetStarts_[f]; i < facetStarts_[f + 1]; ++i)
            facets_[fill[corners_[i]]++] = static_cast<std::uint32_t>(f);
    }
}

}  // namespace quorvel::detail
