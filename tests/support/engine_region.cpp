#include "support/engine_region.h"

#include <algorithm>

#include "engine/setup/process_ag.h"

namespace qtest {

std::vector<Point> ToLibraryPoints(const PointList& points) {
    std::vector<Point> converted;
    converted.reserve(points.size());
    for (const auto& p : points) {
        Point q(static_cast<int>(p.size()));
        q.coordinates = p;
        converted.push_back(std::move(q));
    }
    return converted;
}

PointList FromLibraryPoints(const std::vector<Point>& points) {
    PointList rows;
    rows.reserve(points.size());
    for (const Point& p : points) rows.push_back(p.coordinates);
    return rows;
}

std::vector<int> OrderPlacing(const ProcessAg& engine, const PointList& positioned) {
    std::vector<int> order;
    for (const auto& q : positioned) {
        // Coordinates are compared exactly, without a tolerance, so the rows must hold the very
        // floats the engine holds. A row without a match gets engine.points.size(), which is no
        // valid index.
        const auto found = std::find_if(engine.points.begin(), engine.points.end(),
                                        [&](const Point& p) { return p.coordinates == q; });
        order.push_back(static_cast<int>(found - engine.points.begin()));
    }
    return order;
}

Region ComputeRegionInMemory(const DataSet& data) {
    const int n = static_cast<int>(data.points.size());
    std::vector<float> weights;
    if (data.notion == "general") weights = data.weights;
    ProcessAg engine(data.notion, data.alpha, data.dimension, n, ToLibraryPoints(data.points), weights,
                     /*useGlobals=*/false);
    engine.ComputeHyperplanes();
    if (data.dimension == 3)
        engine.CalculateAllVertices3d();
    else
        engine.CalculateAllVertices();

    Region region;
    region.dimension = data.dimension;
    region.outcome = engine.outcome;
    // The values are copied element by element, since the engine and its facets are gone once this
    // function returns.
    for (const Facet& facet : engine.facets) {
        RegionFacet copy;
        copy.normal.assign(facet.normal.coordinates.begin(), facet.normal.coordinates.end());
        copy.constant = facet.absoluteMember;
        for (const ExtremePoint& v : facet.vertices)
            copy.vertices.emplace_back(v.coordinates.begin(), v.coordinates.end());
        region.facets.push_back(std::move(copy));
    }
    return region;
}

}  // namespace qtest
