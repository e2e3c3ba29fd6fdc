// Finished facets kept flat: a facet comes back as it went in, and vertex
// rewrites keep the facets they do not reach.
#include <gtest/gtest.h>

#include <vector>
#include "quorvel/facet_store.h"

namespace {

// Builds a facet whose stored values all follow from x, so a mix-up between facets shows in the
// comparison: MakeFacet(3, {0}, {2}, 3) has normal (3, -3), absoluteMember 30 and vertices (3, 0),
// (3, 1), (3, 2). More than two vertices make it polygonal. The order is the same for every facet,
// since the store is not expected to return it.
Facet MakeFacet(float x, std::vector<int> starts, std::vector<int> sizes, int vertexCount) {
    kFace face;
    face.dimension = 2;
    face.removedDofCount = 1;
    face.normal = Vector(2);
    face.normal.coordinates = {x, -x};
    face.groupStarts = std::move(starts);
    face.groupSizes = std::move(sizes);
    face.order = {1, 0, 2};
    Facet f(std::move(face));
    f.absoluteMember = x * 10;
    f.polygonal = vertexCount > 2;
    for (int k = 0; k < vertexCount; ++k) f.vertices.emplace_back(2, std::vector<float>{x, static_cast<float>(k)});
    return f;
}

// Reduces the vertices to their coordinate lists, so that EXPECT_EQ compares them exactly, by
// value and in sequence.
std::vector<std::vector<float>> Corners(const Facet& f) {
    std::vector<std::vector<float>> corners;
    for (const ExtremePoint& v : f.vertices) corners.push_back(v.coordinates);
    return corners;
}

TEST(FacetStore, LoadGivesBackWhatWasAppendedButTheOrder) {
    FacetStore store;
    const std::vector<Facet> facets = {MakeFacet(1, {0}, {2}, 2), MakeFacet(2, {}, {}, 0), MakeFacet(3, {0, 5}, {2, 3}, 3)};
    for (const Facet& f : facets) store.Append(f);
    ASSERT_EQ(store.Size(), 3u);
    Facet loaded{kFace()};
    loaded.order = {7};
    for (std::size_t i = 0; i < facets.size(); ++i) {
        store.Load(i, loaded);
        EXPECT_EQ(loaded.normal.coordinates, facets[i].normal.coordinates);
        EXPECT_EQ(loaded.groupStarts, facets[i].groupStarts);
        EXPECT_EQ(loaded.groupSizes, facets[i].groupSizes);
        EXPECT_EQ(loaded.absoluteMember, facets[i].absoluteMember);
        EXPECT_EQ(loaded.removedDofCount, 1);
        EXPECT_EQ(loaded.polygonal, facets[i].polygonal);
        EXPECT_TRUE(loaded.visited);
        EXPECT_EQ(Corners(loaded), Corners(facets[i]));
        EXPECT_EQ(loaded.order, std::vector<int>{7});
    }
    EXPECT_THROW(store.Append(MakeFacet(1, {0, 1}, {2}, 0)), std::invalid_argument);
}

TEST(FacetStore, RewriteReplacesTheVisitedFacetsAndKeepsTheRest) {
    // Same length in place, then a longer list, then a stop before the last.
    FacetStore store;
    for (int i = 0; i < 4; ++i) store.Append(MakeFacet(static_cast<float>(i), {0}, {2}, 2));
    {
        FacetStore::VertexRewrite rewrite(store);
        rewrite.Set(0, MakeFacet(10, {0}, {2}, 2));
        rewrite.Set(1, MakeFacet(11, {0}, {2}, 5));
        rewrite.Set(2, MakeFacet(12, {0}, {2}, 1));
        // Without a plan the facets are set in rising order; going back to facet 0 after facet 2
        // throws, and the rewrite can still be finished.
        EXPECT_THROW(rewrite.Set(0, MakeFacet(0, {0}, {2}, 1)), std::logic_error);
        rewrite.Finish();
    }
    const std::vector<std::vector<std::vector<float>>> expected = {
        Corners(MakeFacet(10, {0}, {2}, 2)), Corners(MakeFacet(11, {0}, {2}, 5)), Corners(MakeFacet(12, {0}, {2}, 1)),
        Corners(MakeFacet(3, {0}, {2}, 2))};
    Facet loaded{kFace()};
    for (std::size_t i = 0; i < 4; ++i) {
        store.Load(i, loaded);
        EXPECT_EQ(Corners(loaded), expected[i]) << "facet " << i;
        // Polygonal follows the new vertex count: only facet 1, grown from 2 to 5 vertices, has
        // more than two.
        EXPECT_EQ(loaded.polygonal, i == 1) << "facet " << i;
    }
    // Starts count vertices, while the flat array holds two floats for each in the plane: 2 + 5 +
    // 1 + 2 = 10 vertices make 20 floats.
    EXPECT_EQ(store.vertexStarts.back() * 2, store.vertices.size());
}

}  // namespace
