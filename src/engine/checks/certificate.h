#pragma once
// The checks a region passes before it is handed out as a success. They work
// in double precision on the original data, independently of the walk that
// found the facets.
#include <string>
#include "engine/setup/process_ag.h"

// The largest disagreement the checks accept, in the units of the data:
// relative to the spread of the points about their mean, with an allowance
// for single-precision rounding of numbers of the size of the coordinates;
// tighter for the walks that compute in double precision.
double CertificateTolerance(const ProcessAg& engine);

// Whether the data are so small (below the normal range of single precision)
// that its even spacing there exceeds the tolerance of the careful walks: no
// float region could pass; and what to tell the caller then.
bool BeyondSubnormalPrecision(const ProcessAg& engine);
std::string SubnormalDataMessage(const ProcessAg& engine);

// Whether the engine's finished facets, with their orders, form the region:
// every number finite, normals of unit length, each facet's order sorting
// the points along its normal across every increase of the weights and its
// tie groups level on it, its constant equal to the region's support
// function there, no more ties moving its vertices than d - 1 (for the
// walks' facets: more make rearrangements that are no corners), no facet
// listed twice or in pieces (facets at one normal whose tie groups'
// differences span one hyperplane exactly, in the data as floats or as
// their decimals), and every ridge registered by
// the walk registered shared by two facets (`ridgeParity`, the XOR of them all, is
// zero: with distinct facets that support the region, that means they close
// up, as a facet missing leaves its neighbours' ridges towards it unpaired).
// For the tied method's facets, hyperplanes listed twice and their closure
// are left to its exact check (CertifyTiedFacetsExactly) and its own volume
// check.
// On failure `why` says which check failed first.
bool CertifyFacets(ProcessAg& engine, std::string& why);

// XOR of the exact identities of the ridges of every finished facet,
// computed again from their orders and tie groups (the splits of each group
// in two): zero when every ridge is shared by an even number of facets;
// non-zero also when a tie group is too large to be split.
FaceIdentity RidgeParity(ProcessAg& engine);

// Whether every vertex of every finished facet is finite and lies on it;
// for the tied method's facets in two and three dimensions also that they
// close up at their corners (in space every edge between consecutive
// corners is run the other way by other facets, with the same float ends).
bool CertifyVertices(const ProcessAg& engine, std::string& why);

// The largest number of facets the engine's data can have: a facet's normal
// is orthogonal to d - 1 independent differences of points, and each such
// choice has two normals.
double FacetBound(const ProcessAg& engine);
