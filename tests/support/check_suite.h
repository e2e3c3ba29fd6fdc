#pragma once
#include <string>
#include <vector>
#include "support/data_file.h"
#include "support/region.h"
#include "support/region_checks.h"

namespace qtest {

// Which checks RunRegionChecks applies. Support (a), repeated facets (b) and
// vertex completeness (d) always run.
struct CheckSelection {
    bool verticesOnFacets = true;  // (c)
    bool ridgesShared = true;      // (f)
    bool hull = false;             // (e), for small n only
    int directions = 300;          // random directions of (d)
    double rounding = 0.0;         // extra tolerance for values read from files
    // Values agree within this much of the data's scale; finer for regions
    // with edges shorter than 1e-4 of it.
    double relative = 1e-4;
};

// Runs the selected checks of a computed region against the oracle for the
// data it was computed from.
std::vector<CheckResult> RunRegionChecks(const Region& region, const DataSet& data, const CheckSelection& selection);

// The descriptions of the failed checks, empty when all passed.
std::string FailedChecks(const std::vector<CheckResult>& results);

}  // namespace qtest
