#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>
#include "geometry/facet.h"

// Finished facets in flat arrays, facet after facet: everything a Facet
// holds except its order, which an OrderLog keeps. A facet then takes a few
// dozen bytes and its vertices, instead of an object with five heap arrays
// and a heap array per vertex. The arrays are laid out as a Region's, so a
// finished region moves into one without copying.
struct FacetStore {
    int dimension = 0;             // of every facet, normal and vertex
    std::vector<float> normals;    // Size() * dimension
    std::vector<float> constants;  // the facets' absoluteMember
    std::vector<int> removedDofCounts;
    // Facet i's tie groups are the pairs (start, size) in
    // groups[2 * groupEnds[i - 1], 2 * groupEnds[i]) (from 0 for i = 0).
    std::vector<int> groups;
    std::vector<std::size_t> groupEnds;
    std::vector<unsigned char> polygonal;  // 1 for a polygonal facet
    // Facet i's vertices are [vertexStarts[i], vertexStarts[i + 1]); Size() + 1
    // entries, or none while no facet has a vertex.
    std::vector<std::size_t> vertexStarts;
    std::vector<float> vertices;  // dimension coordinates per vertex
    std::vector<std::uint64_t> vertexKeys;  // one per vertex (ExtremePoint::key)
    // Where each facet's vertices will start once a VertexRewrite has
    // written them (Size() + 1 entries), when known: the rewrite then makes
    // its arrays once, at their size, and takes the facets in any order.
    std::vector<std::size_t> plannedStarts;
    // Facet i's place in the region, when the region lists the facets in
    // another order than the store (empty: the same order). The vertex
    // arrays are laid out in the region's order (vertexStarts[layout[i]]
    // is facet i's first vertex); the per-facet arrays above stay in the
    // store's order until ApplyLayout. Set while the store has no vertices.
    std::vector<std::uint32_t> layout;
    // In four or more dimensions, the tie groups each facet's vertices were
    // built from (see vertices/tie_records.h), in the region's order: the
    // facet at place p has ties[tieStarts[p], tieStarts[p + 1]). Empty
    // until the vertex computation records them.
    std::vector<int> ties;
    std::vector<std::size_t> tieStarts;

    std::size_t Size() const { return constants.size(); }
    std::size_t PlaceOf(std::size_t i) const { return layout.empty() ? i : layout[i]; }
    std::size_t VertexStart(std::size_t i) const { return vertexStarts.empty() ? 0 : vertexStarts[PlaceOf(i)]; }
    std::size_t VertexCount(std::size_t i) const {
        return vertexStarts.empty() ? 0 : vertexStarts[PlaceOf(i) + 1] - vertexStarts[PlaceOf(i)];
    }
    // Puts the normals, constants and `polygonal` in the region's order
    // (one array at a time), for a region that takes them: the store's
    // other arrays are left in its own order, so that it then serves only
    // for the region to take its arrays.
    void ApplyLayout();
    void Clear();
    // Appends a facet, its vertices included, without its order. Every
    // normal and vertex must have `dimension` coordinates.
    void Append(const Facet& facet);
    // Puts facet i, its vertices included, into `facet`, whose order is left
    // as it is.
    void Load(std::size_t i, Facet& facet) const;

    // Replaces the vertices of the facets visited: facet i's vertices and
    // `polygonal` become facet's, for each i given (once, in any order); at
    // Finish, the facets not given keep theirs. With `plannedStarts` the
    // vertices go to new arrays of the planned layout; without, vertex lists
    // of unchanged length are written in place. A facet that fits neither
    // is kept aside, and Finish lays the arrays out again. Set may be called
    // from several threads at once, for different facets.
    class VertexRewrite {
    public:
        explicit VertexRewrite(FacetStore& store);
        void Set(std::size_t i, const Facet& facet);
        void Finish();

    private:
        enum : unsigned char { kUntouched, kWritten, kAside };
        // Writes the facet's coordinates from `to` on, its vertices' keys
        // from `keys` on.
        void Write(const Facet& facet, float* to, std::uint64_t* keys) const;
        FacetStore& store;
        bool planned = false;
        std::vector<std::size_t> starts;  // the planned layout
        std::vector<float> coordinates;
        std::vector<std::uint64_t> keys;
        std::vector<unsigned char> states;  // per facet
        struct Aside {
            std::size_t facet;
            std::vector<float> coordinates;
            std::vector<std::uint64_t> keys;
        };
        std::vector<Aside> aside;
        std::mutex asideMutex;
    };
};
