#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "quorvel/region.h"

namespace quorvel::detail {

// The corners of a region's vertex entries by the rule of DistinctVertices
// (one arrangement key, or equal coordinates), numbered in the order the entries first reach them
// (facet after facet): entry e is corner corner[e]; corner k keeps the
// coordinates of entry lead[k]. DistinctVertices renumbers these by those
// coordinates; the measures take them as they are.
struct EntryCorners {
    std::vector<std::uint32_t> corner;  // region.VertexCount() entries
    std::vector<std::uint32_t> lead;    // one per corner
    std::size_t Count() const { return lead.size(); }
};

// Throws std::length_error for a region of 2^32 vertex entries or more.
EntryCorners MergeEntries(const Region& region);
// The same for `entries` vertices of d coordinates, facet i's from
// vertexStarts[i], with one arrangement key each in `keys` (or none: null).
EntryCorners MergeEntries(const float* vertices, std::size_t entries, std::size_t d,
                          const std::vector<std::size_t>& vertexStarts, const std::uint64_t* keys);

}  // namespace quorvel::detail
