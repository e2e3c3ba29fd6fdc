#include "geometry/corner_incidence.h"

#include <algorithm>
#include <utility>

namespace quorvel::detail {

CornerIncidence::CornerIncidence(const DistinctVertexTable& table, const std::vector<std::size_t>& vertexStarts) {
    const std::size_t facets = vertexStarts.empty() ? 0 : vertexStarts.size() - 1;
    const std::size_t entries = table.entryIndex.size();
    facetStarts_.assign(facets + 1, 0);
    corners_.reserve(entries);
    rows_.reserve(entries);
    // The corners are numbered anew in the order the facets first reach
    // them, so that facets found one after another look at nearby corners.
    constexpr std::size_t kUnnumbered = static_cast<std::size_t>(-1);
    std::vector<std::size_t> number(table.Count(), kUnnumbered);
    std::size_t numbered = 0;
    std::vector<std::pair<std::size_t, std::size_t>> facet;  // (corner, row)
    for (std::size_t f = 0; f < facets; ++f) {
        facet.clear();
        for (std::size_t e = vertexStarts[f]; e < vertexStarts[f + 1] && e < entries; ++e) {
            const std::size_t k = table.entryIndex[e];
            if (k >= table.Count()) continue;
            if (number[k] == kUnnumbered) number[k] = numbered++;
            facet.emplace_back(number[k], e - vertexStarts[f]);
        }
        std::sort(facet.begin(), facet.end());
        for (std::size_t i = 0; i < facet.size(); ++i) {
            if (i > 0 && facet[i].first == facet[i - 1].first) continue;
            corners_.push_back(facet[i].first);
            rows_.push_back(facet[i].second);
        }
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
