/*
 * Packs facets into flat arrays shared by all of them. Append adds a facet at the end, Load
 * rebuilds one by index, and VertexRewrite replaces the vertices of stored facets in index order,
 * in place while the counts agree and in new arrays afterwards. A rewrite that changed a count
 * reaches the store only through Finish. The point order is not kept here, so Load leaves
 * facet.order as it was.
 */
#include "quorvel/facet_store.h"

#include <algorithm>
#include <stdexcept>

namespace {

void AppendCoordinates(std::vector<float>& to, const std::vector<float>& from, int dimension) {
    if (from.size() != static_cast<std::size_t>(dimension)) {
        throw std::invalid_argument("a stored facet's coordinates do not match its dimension");
    }
    to.insert(to.end(), from.begin(), from.end());
}

void AppendVertices(std::vector<std::size_t>& starts, std::vector<float>& coordinates, const Facet& facet,
                    int dimension) {
    // The list holds one entry more than there are facets: facets of 3 and 4 vertices give 0, 3,
    // 7, so a facet's count is the difference of two neighbours.
    if (starts.empty()) starts.push_back(0);
    for (const ExtremePoint& v : facet.vertices) AppendCoordinates(coordinates, v.coordinates, dimension);
    starts.push_back(starts.back() + facet.vertices.size());
}

}  // namespace

void FacetStore::Clear() {
    // Assigning new vectors frees the memory, which clear() would keep.
    *this = FacetStore{};
}

void FacetStore::Append(const Facet& facet) {
    // The first facet fixes the dimension, and with it the stride of normals and vertices, so
    // later facets must match it.
    if (Size() == 0) dimension = facet.dimension;
    if (facet.dimension != dimension || facet.groupStarts.size() != facet.groupSizes.size()) {
        throw std::invalid_argument("a facet does not fit the store");
    }
    AppendCoordinates(normals, facet.normal.coordinates, dimension);
    constants.push_back(facet.absoluteMember);
    removedDofCounts.push_back(facet.removedDofCount);
    for (std::size_t g = 0; g < facet.groupStarts.size(); ++g) {
        groups.push_back(facet.groupStarts[g]);
        groups.push_back(facet.groupSizes[g]);
    }
    // Counted in (start, size) pairs and without a leading 0: facets with 2 and 1 groups give 2,
    // 3, which is why Load treats facet 0 apart.
    groupEnds.push_back(groups.size() / 2);
    polygonal.push_back(facet.polygonal ? 1 : 0);
    AppendVertices(vertexStarts, vertices, facet, dimension);
}

void FacetStore::Load(std::size_t i, Facet& facet) const {
    const auto d = static_cast<std::size_t>(dimension);
    facet.dimension = dimension;
    facet.removedDofCount = removedDofCounts[i];
    facet.normal.dimension = dimension;
    facet.normal.coordinates.assign(normals.begin() + i * d, normals.begin() + (i + 1) * d);
    const std::size_t first = i == 0 ? 0 : groupEnds[i - 1];
    facet.groupStarts.clear();
    facet.groupSizes.clear();
    for (std::size_t g = first; g < groupEnds[i]; ++g) {
        facet.groupStarts.push_back(groups[2 * g]);
        facet.groupSizes.push_back(groups[2 * g + 1]);
    }
    facet.polygonal = polygonal[i] != 0;
    facet.visited = true;
    facet.absoluteMember = constants[i];
    facet.vertices.resize(vertexStarts[i + 1] - vertexStarts[i]);
    for (std::size_t k = 0; k < facet.vertices.size(); ++k) {
        ExtremePoint& v = facet.vertices[k];
        const auto from = vertices.begin() + (vertexStarts[i] + k) * d;
        v.dimension = dimension;
        v.coordinates.assign(from, from + d);
    }
}

FacetStore::VertexRewrite::VertexRewrite(FacetStore& store) : store(store) {}

void FacetStore::VertexRewrite::Set(std::size_t i, const Facet& facet) {
    // Facets must come one by one from index 0, because once the counts differ their vertices are
    // appended behind those of the facet before.
    if (i != next || i >= store.Size()) throw std::logic_error("facet vertices rewritten out of sequence");
    ++next;
    store.polygonal[i] = facet.polygonal ? 1 : 0;
    const auto d = static_cast<std::size_t>(store.dimension);
    if (!diverged && facet.vertices.size() == store.vertexStarts[i + 1] - store.vertexStarts[i]) {
        // As many vertices as before: they are written in place.
        auto to = store.vertices.begin() + store.vertexStarts[i] * d;
        for (const ExtremePoint& v : facet.vertices) {
            if (v.coordinates.size() != d) throw std::invalid_argument("a vertex does not match the store's dimension");
            to = std::copy(v.coordinates.begin(), v.coordinates.end(), to);
        }
        return;
    }
    if (!diverged) {
        // From here on the vertices go to new arrays, after those of the
        // facets before.
        diverged = true;
        starts.reserve(store.Size() + 1);
        coordinates.reserve(std::max(store.expectedVertices, store.vertexStarts[i]) * d);
        // With old counts 3, 3, 3 and a second facet now of 2, this copies the starts 0, 3 and the
        // append below makes them 0, 3, 5. The store's own vertex arrays stay unchanged from here
        // until Finish, which still reads them.
        starts.assign(store.vertexStarts.begin(), store.vertexStarts.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        coordinates.assign(store.vertices.begin(), store.vertices.begin() + store.vertexStarts[i] * d);
    }
    AppendVertices(starts, coordinates, facet, store.dimension);
}

void FacetStore::VertexRewrite::Finish() {
    // If no count changed, the new vertices are already in the store.
    if (!diverged) return;
    const auto d = static_cast<std::size_t>(store.dimension);
    // Facets that were not rewritten keep their old vertices, copied behind the new ones.
    for (; next < store.Size(); ++next) {
        const std::size_t count = store.vertexStarts[next + 1] - store.vertexStarts[next];
        coordinates.insert(coordinates.end(), store.vertices.begin() + store.vertexStarts[next] * d,
                           store.vertices.begin() + store.vertexStarts[next + 1] * d);
        starts.push_back(starts.back() + count);
    }
    store.vertexStarts.swap(starts);
    store.vertices.swap(coordinates);
    store.expectedVertices = 0;
    // After the swaps these hold the store's old arrays; assigning new vectors frees them.
    starts = std::vector<std::size_t>();
    coordinates = std::vector<float>();
    diverged = false;
}
