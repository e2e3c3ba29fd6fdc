#pragma once
// Small engines and hand-made facets for the vertex routine tests.
#include <algorithm>
#include <vector>
#include <gtest/gtest.h>
#include "geometry/facet.h"
#include "geometry/kface.h"
#include "quorvel/point.h"
#include "engine/setup/process_ag.h"

namespace vtest {

// Point i has the coordinates (i+1, (i+1)^2, (i+1)^3, ...): strictly
// increasing coordinate sums, so the engine keeps them in this order and an
// index in a facet's order is the index here; distinct orderings give
// distinct weighted sums.
inline std::vector<Point> PowerPoints(int n, int d) {
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        Point p(d);
        float value = 1.0f;
        for (int j = 0; j < d; ++j) {
            value *= static_cast<float>(i + 1);
            p.coordinates[j] = value;
        }
        points.push_back(p);
    }
    return points;
}

// An engine with the given position weights ("general"), which must sum to 1
// so that the clean-up leaves them as they are. The engine sorts "general"
// weights; the vertex routines are tested on them in the given order too
// (a falling weight), so they are put back in that order.
inline ProcessAg EngineWithWeights(int d, const std::vector<float>& weights) {
    const int n = static_cast<int>(weights.size());
    ProcessAg engine("general", 1.0f, d, n, PowerPoints(n, d), weights, false);
    std::vector<float> sorted = weights;
    std::sort(sorted.begin(), sorted.end());
    if (engine.weights == sorted) engine.weights = weights;
    return engine;
}

inline Facet MakeFacet(int d, std::vector<int> order, std::vector<int> starts, std::vector<int> sizes) {
    kFace face;
    face.dimension = d;
    face.normal = Vector(d);
    face.order = std::move(order);
    face.groupStarts = std::move(starts);
    face.groupSizes = std::move(sizes);
    return Facet(face);
}

// The order with the entries at the given positions replaced.
inline std::vector<int> WithAt(std::vector<int> order, int first, const std::vector<int>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) order[first + static_cast<int>(i)] = entries[i];
    return order;
}

// The facet's vertices must be the support points of the expected orderings,
// in this order, each of the engine's dimension.
inline void ExpectVerticesOf(const ProcessAg& engine, const Facet& facet,
                             const std::vector<std::vector<int>>& orderings) {
    ASSERT_EQ(facet.vertices.size(), orderings.size());
    for (std::size_t v = 0; v < orderings.size(); ++v) {
        EXPECT_EQ(facet.vertices[v].dimension, engine.dimension) << "vertex " << v;
        EXPECT_EQ(facet.vertices[v].coordinates, engine.CurrentExtremePoint(orderings[v])) << "vertex " << v;
    }
}

}  // namespace vtest
