#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "quorvel/region_measures.h"

namespace quorvel::detail {

// Which distinct corners each facet has and which facets meet at each
// corner. The corners are numbered in the order the facets first reach
// them (facet after facet, entry after entry), whichever numbering the
// corners came with.
class CornerIncidence {
public:
    // From the region's distinct-vertex table.
    CornerIncidence(const DistinctVertexTable& table, const std::vector<std::size_t>& vertexStarts);
    // From the corner of each vertex entry, numbered 0 .. corners-1 in the
    // order the entries first reach them.
    CornerIncidence(const std::vector<std::uint32_t>& entryCorner, std::size_t corners,
                    const std::vector<std::size_t>& vertexStarts);

    std::size_t FacetCount() const { return facetStarts_.empty() ? 0 : facetStarts_.size() - 1; }
    std::size_t CornerCount() const { return cornerStarts_.empty() ? 0 : cornerStarts_.size() - 1; }
    // The distinct corners of facet f, in the order of its vertex entries
    // (a corner listed twice, at its first entry).
    const std::uint32_t* CornersBegin(std::size_t f) const { return corners_.data() + facetStarts_[f]; }
    const std::uint32_t* CornersEnd(std::size_t f) const { return corners_.data() + facetStarts_[f + 1]; }
    // Where each of those corners is among the facet's own vertex entries.
    const std::uint32_t* RowsBegin(std::size_t f) const { return rows_.data() + facetStarts_[f]; }
    // The facets on corner k, ascending.
    const std::uint32_t* FacetsBegin(std::size_t k) const { return facets_.data() + cornerStarts_[k]; }
    const std::uint32_t* FacetsEnd(std::size_t k) const { return facets_.data() + cornerStarts_[k + 1]; }

    // Asks for the memory that facet f's corners' facet lists (ahead = 1)
    // or the places of those lists (ahead = 2) will be read from, so that a
    // facet or two ahead of the one being read it is on its way.
    void Prefetch(std::size_t f, int ahead) const;

private:
    // corner(e) gives entry e's corner in first-reach order, or kNoCorner.
    template <typename CornerOf>
    void Build(CornerOf corner, std::size_t entries, std::size_t corners, const std::vector<std::size_t>& vertexStarts);

    std::vector<std::size_t> facetStarts_;
    std::vector<std::uint32_t> corners_, rows_;
    std::vector<std::size_t> cornerStarts_;
    std::vector<std::uint32_t> facets_;
};

}  // namespace quorvel::detail
