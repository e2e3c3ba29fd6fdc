#include "engine/checks/region_gate.h"

#include "engine/checks/certificate.h"
#include "quorvel/region.h"

bool CertifyRegion(ProcessAg& engine, const RegionGate& gate, std::string& why) {
    if (gate.facets && !CertifyFacets(engine, why)) return false;
    if (gate.exactFacets != nullptr && !gate.exactFacets(engine, why)) return false;
    if (!gate.vertices) return true;
    if (engine.Cancelled(static_cast<int>(quorvel::RegionPhase::kChecks), engine.FacetCount())) return false;
    return CertifyVertices(engine, why);
}
