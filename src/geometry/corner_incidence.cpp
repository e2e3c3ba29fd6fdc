#include "geometry/corner_incidence.h"

#include <algorithm>

namespace quorvel::detail {

CornerIncidence::CornerIncidence(const DistinctVertexTable& table, const std::vector<std::size_t>& vertexStarts) {
    const std::size_t facets = vertexStarts.empty() ? 0 : vertexStarts.size() - 1;
    const std::size_t entries = table.entryIndex.size();
    facetStarts_.assign(facets + 1, 0);
    corners_.reserve(entries);
    for (std::size_t f = 0; f < facets; ++f) {
        const std::size_t begin = corners_.size();
        for (std::size_t e = vertexStarts[f]; e < vertexStarts[f + 1] && e < entries; ++e) {
            if (table.entryIndex[e] < table.Count()) corners_.push_back(table.entryIndex[e]);
        }
        std::sort(corners_.begin() + static_cast<std::ptrdiff_t>(begin), corners_.end());
        corners_.erase(std::unique(corners_.begin() + static_cast<std::ptrdiff_t>(begin), corners_.end()), corners_.end());
        facetStarts_[f + 1] = corners_.size();
    }
    // Facet after facet, so each corner's facets come out ascending.
    cornerStarts_.assign(table.Count() + 1, 0);
    for (const std::size_t k : corners_) ++cornerStarts_[k + 1];
    for (std::size_t k = 0; k < table.Count(); ++k) cornerStarts_[k + 1] += cornerStarts_[k];
    facets_.resize(corners_.size());
    std::vector<std::size_t> fill(cornerStarts_.begin(), cornerStarts_.end() - 1);
    for (std::size_t f = 0; f < facets; ++f) {
        for (std::size_t i = facetStarts_[f]; i < facetStarts_[f + 1]; ++i) facets_[fill[corners_[i]]++] = f;
    }
}

}  // namespace quorvel::detail
