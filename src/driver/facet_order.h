#pragma once
#include <vector>
#include "engine/storage/face_identity.h"
#include "quorvel/region.h"

namespace quorvel::detail {

// Puts a region's facets (normals, constants, polygonal flags, vertices) in
// the ascending order of their exact identities, `identities` being facet
// i's for every i: the order a parallel walk hands out whatever its threads'
// timing. A region whose facet count differs is left as it is.
void SortRegionFacets(Region& region, const std::vector<FaceIdentity>& identities);

}  // namespace quorvel::detail
