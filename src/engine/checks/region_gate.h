#pragma once
// The gate a region passes before it is handed out as a success: the checks
// of certificate.h, and an exact check of the facets where the method that
// found them gives one, in one fixed order.
#include <string>
#include "engine/setup/process_ag.h"

// The checks of a gate. They run in the order of the fields, each only when
// those before it passed.
struct RegionGate {
    // The facets, with their orders (CertifyFacets).
    bool facets = false;
    // An exact check of the facets (null: none), given by the method whose
    // facets it checks: the tied method's facets come from rounded data.
    bool (*exactFacets)(ProcessAg& engine, std::string& why) = nullptr;
    // The vertices (CertifyVertices). Their check reports no progress: the
    // checks' phase is polled as it starts.
    bool vertices = false;
};

// Whether the engine's finished facets (and vertices) pass the gate's
// checks. On failure `why` says which check failed first; a cancel in the
// checks' phase fails the gate and leaves the engine `cancelled`.
bool CertifyRegion(ProcessAg& engine, const RegionGate& gate, std::string& why);
