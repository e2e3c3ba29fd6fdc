#pragma once
#include <cstddef>
#include <vector>
#include "engine/storage/facet_store.h"
#include "geometry/facet.h"
#include "vertices/vertex_scratch.h"

// In four or more dimensions the vertex computation records, facet by facet,
// the tie groups whose rearrangements give the facet's vertices: one record
// per group of more than one arrangement, (first position, size, the
// group's points in the facet's order). The region's measures take each
// facet's volume from them in closed form. The records are laid out in the
// region's order of the facets.

// Plans the records of every facet of `store` (their starts, by the facets'
// places in the region) into store.tieStarts and sizes store.ties. A group
// counts when it lies within the first `positions` positions and its
// weights are not all equal, as the vertex computation decides.
void PlanTieRecords(FacetStore& store, const std::vector<float>& weights, int positions);

// Writes the records of facet i (its order and the groups its vertices
// were built from) into the room planned for it; a facet whose vertices
// were not built from them, or whose records do not fill that room, gets
// records marked unusable (first position -1).
void RecordTies(FacetStore& store, std::size_t i, const Facet& facet, const std::vector<TieGroup>& groups);
