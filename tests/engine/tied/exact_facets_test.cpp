// The exact check of the tied method's facets, in integer arithmetic on the
// data's decimals: it passes the region of a rounded table and refuses a
// facet dropped (the plane region's edges no longer meet), a facet repeated,
// an order that does not sort the points, and a lower face taken for a facet.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/tied/exact_facets.h"
#include "engine/setup/process_ag.h"
#include "support/engine_region.h"
#include "support/tied_region_run.h"

namespace {

// The region of the women table (height, weight: whole numbers, with many
// collinear triples), "zonoid" 0.3, by the tied method, facets in a list.
ProcessAg WomenRegion() {
    qtest::PointList points;
    EXPECT_TRUE(qtest::ReadCsvColumns(std::string(QUORVEL_SOURCE_DIR) + "/tests/data/real/women.csv", {0, 1}, &points));
    ProcessAg engine("zonoid", 0.3f, 2, static_cast<int>(points.size()), qtest::ToLibraryPoints(points), {}, false);
    engine.method = ProcessAg::WalkMethod::Tied;
    EXPECT_EQ(engine.ComputeTiedRegion(), QUORVEL_OK_ROBUST);
    return engine;
}

TEST(ExactFacets, PassTheRegionAndRefuseEachDamage) {
    ProcessAg region = WomenRegion();
    ASSERT_GE(region.facets.size(), 4u);
    std::string why;
    EXPECT_TRUE(CertifyTiedFacetsExactly(region, why)) << why;

    struct Damage {
        const char* name;
        std::function<void(ProcessAg&)> apply;
    };
    const Damage damages[] = {
        {"a facet dropped", [](ProcessAg& e) { e.facets.erase(e.facets.begin() + 1); }},
        {"a facet repeated", [](ProcessAg& e) { e.facets.push_back(e.facets[0]); }},
        {"an order reversed", [](ProcessAg& e) { std::reverse(e.facets[0].order.begin(), e.facets[0].order.end()); }},
        {"a lower face: a facet turned a little",
         [](ProcessAg& e) {
             // The normal of a vertex between two facets, with their order
             // kept: no pair of points is level on it.
             Facet& f = e.facets[0];
             f.normal.coordinates[0] += 0.01f * f.normal.coordinates[1];
         }},
    };
    for (const Damage& damage : damages) {
        ProcessAg damaged = region;
        damage.apply(damaged);
        std::string reason;
        EXPECT_FALSE(CertifyTiedFacetsExactly(damaged, reason)) << damage.name;
    }
}

}  // namespace
