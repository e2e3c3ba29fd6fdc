// Finished facets kept flat: a facet comes back as it went in, and vertex
// rewrites keep the facets they do not reach.
#include <gtest/gtest.h>

#include <vector>
#include "engine/storage/facet_store.h"

namespace {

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

std::vector<std::vector<float>> Corners(const Facet& f) {
    std::vector<std::vector<float>> corners;
    for (const ExtremePoint& v : f.vertices) corners.push_back(v.coordinates);
    return corners;
}

TEST(FacetStore, LoadGivesBackWhatWasAppendedButTheOrder) {
    FacetStore store;
    const std::vector<Facet> facets = {MakeFacet(1, {0}, {2}, 2), MakeFacet(2, {}, {}, 0),
                                       MakeFacet(3, {0, 5}, {2, 3}, 3)};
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
        EXPECT_EQ(loaded.polygonal, i == 1) << "facet " << i;
    }
    EXPECT_EQ(store.vertexStarts.back() * 2, store.vertices.size());
}

TEST(FacetStore, FacetsWithoutVerticesUntilOneHasSome) {
    // A walk stores its facets without vertices; the starts appear with the
    // first facet that has some, and every facet comes back with its own.
    FacetStore store;
    store.Append(MakeFacet(1, {0}, {2}, 0));
    store.Append(MakeFacet(2, {0}, {2}, 0));
    EXPECT_TRUE(store.vertexStarts.empty());
    EXPECT_EQ(store.VertexCount(1), 0u);
    store.Append(MakeFacet(3, {0}, {2}, 3));
    store.Append(MakeFacet(4, {0}, {2}, 0));
    EXPECT_EQ(store.vertexStarts, (std::vector<std::size_t>{0, 0, 0, 3, 3}));
    Facet loaded{kFace()};
    for (std::size_t i = 0; i < 4; ++i) {
        store.Load(i, loaded);
        EXPECT_EQ(Corners(loaded), Corners(MakeFacet(static_cast<float>(i + 1), {0}, {2}, i == 2 ? 3 : 0))) << i;
    }
}

TEST(FacetStore, PlannedRewriteTakesTheFacetsInAnyOrder) {
    // Planned counts 2, 3, 1, 2 for facets stored without vertices: given in
    // the order 2, 0, 3 with facet 3 off its plan and facet 1 not given.
    FacetStore store;
    for (int i = 0; i < 4; ++i) store.Append(MakeFacet(static_cast<float>(i), {0}, {2}, 0));
    store.plannedStarts = {0, 2, 5, 6, 8};
    {
        FacetStore::VertexRewrite rewrite(store);
        rewrite.Set(2, MakeFacet(12, {0}, {2}, 1));
        rewrite.Set(0, MakeFacet(10, {0}, {2}, 2));
        rewrite.Set(3, MakeFacet(13, {0}, {2}, 4));
        EXPECT_THROW(rewrite.Set(2, MakeFacet(12, {0}, {2}, 1)), std::logic_error);
        rewrite.Finish();
    }
    const std::vector<std::vector<std::vector<float>>> expected = {Corners(MakeFacet(10, {0}, {2}, 2)),
                                                                   {},
                                                                   Corners(MakeFacet(12, {0}, {2}, 1)),
                                                                   Corners(MakeFacet(13, {0}, {2}, 4))};
    Facet loaded{kFace()};
    for (std::size_t i = 0; i < 4; ++i) {
        store.Load(i, loaded);
        EXPECT_EQ(Corners(loaded), expected[i]) << "facet " << i;
        EXPECT_EQ(loaded.polygonal, i == 3) << "facet " << i;
    }
    EXPECT_EQ(store.vertexStarts, (std::vector<std::size_t>{0, 2, 2, 3, 7}));
    EXPECT_EQ(store.vertices.size(), 14u);
    EXPECT_TRUE(store.plannedStarts.empty());

    // Every facet to plan: the planned arrays become the store's as made.
    store.plannedStarts = {0, 1, 2, 3, 4};
    {
        FacetStore::VertexRewrite rewrite(store);
        for (std::size_t i : {3u, 1u, 0u, 2u}) rewrite.Set(i, MakeFacet(static_cast<float>(20 + i), {0}, {2}, 1));
        rewrite.Finish();
    }
    EXPECT_EQ(store.vertexStarts, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(store.vertices, (std::vector<float>{20, 0, 21, 0, 22, 0, 23, 0}));
    EXPECT_EQ(store.vertices.capacity(), store.vertices.size());
}

TEST(FacetStore, ALayoutPlacesTheVerticesAndThenTheFacets) {
    // Facets 0..3 at places 2, 0, 3, 1, with 1, 2, 3 and 4 vertices.
    FacetStore store;
    for (int i = 0; i < 4; ++i) store.Append(MakeFacet(static_cast<float>(i), {0}, {2}, 0));
    store.layout = {2, 0, 3, 1};
    const std::vector<std::size_t> counts = {1, 2, 3, 4};
    store.plannedStarts = {0, 2, 6, 7, 10};  // the counts by place: 2, 4, 1, 3
    {
        FacetStore::VertexRewrite rewrite(store);
        for (std::size_t i : {3u, 0u, 2u, 1u}) {
            rewrite.Set(i, MakeFacet(static_cast<float>(10 + i), {0}, {2}, static_cast<int>(counts[i])));
        }
        rewrite.Finish();
    }
    EXPECT_EQ(store.vertexStarts, (std::vector<std::size_t>{0, 2, 6, 7, 10}));
    Facet loaded{kFace()};
    for (std::size_t i = 0; i < 4; ++i) {
        store.Load(i, loaded);
        EXPECT_EQ(Corners(loaded),
                  Corners(MakeFacet(static_cast<float>(10 + i), {0}, {2}, static_cast<int>(counts[i]))))
            << "facet " << i;
        EXPECT_EQ(loaded.absoluteMember, static_cast<float>(i) * 10) << "facet " << i;
    }
    // A facet off its plan goes through the relayout, in the order of places.
    store.plannedStarts = {0, 2, 6, 7, 10};
    {
        FacetStore::VertexRewrite rewrite(store);
        for (std::size_t i : {0u, 1u, 2u}) {
            rewrite.Set(i, MakeFacet(static_cast<float>(20 + i), {0}, {2}, static_cast<int>(counts[i])));
        }
        rewrite.Set(3, MakeFacet(23, {0}, {2}, 1));
        rewrite.Finish();
    }
    EXPECT_EQ(store.vertexStarts, (std::vector<std::size_t>{0, 2, 3, 4, 7}));
    store.Load(3, loaded);
    EXPECT_EQ(Corners(loaded), Corners(MakeFacet(23, {0}, {2}, 1)));
    store.Load(2, loaded);
    EXPECT_EQ(Corners(loaded), Corners(MakeFacet(22, {0}, {2}, 3)));
    // The per-facet arrays then follow the places.
    store.ApplyLayout();
    EXPECT_EQ(store.constants, (std::vector<float>{10, 30, 0, 20}));
    EXPECT_EQ(store.normals, (std::vector<float>{1, -1, 3, -3, 0, 0, 2, -2}));
    EXPECT_EQ(store.polygonal, (std::vector<unsigned char>{0, 0, 0, 1}));
    EXPECT_TRUE(store.layout.empty());
}

}  // namespace
