#pragma once
#include <cstddef>
#include <vector>
#include "quorvel/region_measures.h"

namespace quorvel::detail {

// Which distinct corners each facet has and which facets meet at each
// corner, from the region's distinct-vertex table. The corners are numbered
// here in the order the facets first reach them, not as in the table.
class CornerIncidence {
public:
    CornerIncidence(const DistinctVertexTable& table, const std::vector<std::size_t>& vertexStarts);

    std::size_t FacetCount() const { return facetStarts_.empty() ? 0 : facetStarts_.size() - 1; }
    std::size_t CornerCount() const { return cornerStarts_.empty() ? 0 : cornerStarts_.size() - 1; }
    // The distinct corners of facet f, ascending.
    const std::size_t* CornersBegin(std::size_t f) const { return corners_.data() + facetStarts_[f]; }
    const std::size_t* CornersEnd(std::size_t f) const { return corners_.data() + facetStarts_[f + 1]; }
    // Where each of those corners is among the facet's own vertex entries.
    const std::size_t* RowsBegin(std::size_t f) const { return rows_.data() + facetStarts_[f]; }
    // The facets on corner k, ascending.
    const std::size_t* FacetsBegin(std::size_t k) const { return facets_.data() + cornerStarts_[k]; }
    const std::size_t* FacetsEnd(std::size_t k) const { return facets_.data() + cornerStarts_[k + 1]; }

private:
    std::vector<std::size_t> facetStarts_, corners_, rows_;
    std::vector<std::size_t> cornerStarts_, facets_;
};

}  // namespace quorvel::detail
