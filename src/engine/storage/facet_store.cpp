#include "engine/storage/facet_store.h"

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
    groupEnds.push_back(groups.size() / 2);
    polygonal.push_back(facet.polygonal ? 1 : 0);
    // A walk stores its facets without vertices: their starts, all zero,
    // are left out until a facet has some.
    if (facet.vertices.empty() && vertexStarts.empty()) return;
    if (vertexStarts.empty()) vertexStarts.assign(Size(), 0);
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
    facet.vertices.resize(VertexCount(i));
    for (std::size_t k = 0; k < facet.vertices.size(); ++k) {
        ExtremePoint& v = facet.vertices[k];
        const auto from = vertices.begin() + (VertexStart(i) + k) * d;
        v.dimension = dimension;
        v.coordinates.assign(from, from + d);
    }
}

FacetStore::VertexRewrite::VertexRewrite(FacetStore& store) : store(store), states(store.Size(), kUntouched) {
    if (store.plannedStarts.size() == store.Size() + 1) {
        planned = true;
        starts = std::move(store.plannedStarts);
        coordinates.assign(starts.back() * static_cast<std::size_t>(store.dimension), 0.0f);
    }
    store.plannedStarts = std::vector<std::size_t>();
}

void FacetStore::VertexRewrite::Write(const Facet& facet, float* to) const {
    const auto d = static_cast<std::size_t>(store.dimension);
    for (const ExtremePoint& v : facet.vertices) {
        if (v.coordinates.size() != d) throw std::invalid_argument("a vertex does not match the store's dimension");
        to = std::copy(v.coordinates.begin(), v.coordinates.end(), to);
    }
}

void FacetStore::VertexRewrite::Set(std::size_t i, const Facet& facet) {
    if (i >= store.Size() || states[i] != kUntouched) {
        throw std::logic_error("facet vertices rewritten twice or out of range");
    }
    store.polygonal[i] = facet.polygonal ? 1 : 0;
    const auto d = static_cast<std::size_t>(store.dimension);
    const std::size_t count = facet.vertices.size();
    if (planned && count == starts[i + 1] - starts[i]) {
        Write(facet, coordinates.data() + starts[i] * d);
        states[i] = kWritten;
    } else if (!planned && count == store.VertexCount(i)) {
        Write(facet, store.vertices.data() + store.VertexStart(i) * d);
        states[i] = kWritten;
    } else {
        std::vector<float> corners(count * d);
        Write(facet, corners.data());
        aside.emplace_back(i, std::move(corners));
        states[i] = kAside;
    }
}

void FacetStore::VertexRewrite::Finish() {
    if (store.Size() == 0) return;
    const bool complete = std::find(states.begin(), states.end(), kUntouched) == states.end();
    if (aside.empty() && (!planned || complete)) {
        if (planned) {
            store.vertexStarts.swap(starts);
            store.vertices.swap(coordinates);
        }
    } else {
        // Facet by facet from where its vertices are now: the planned arrays,
        // those kept aside, or the store (written in place, or not given).
        const auto d = static_cast<std::size_t>(store.dimension);
        std::sort(aside.begin(), aside.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::size_t> newStarts{0};
        std::vector<float> newCoordinates;
        newStarts.reserve(store.Size() + 1);
        auto nextAside = aside.begin();
        for (std::size_t i = 0; i < store.Size(); ++i) {
            const float* from = nullptr;
            std::size_t count = 0;
            if (states[i] == kAside) {
                from = nextAside->second.data();
                count = nextAside->second.size() / d;
                ++nextAside;
            } else if (states[i] == kWritten && planned) {
                from = coordinates.data() + starts[i] * d;
                count = starts[i + 1] - starts[i];
            } else {
                from = store.vertices.data() + store.VertexStart(i) * d;
                count = store.VertexCount(i);
            }
            newCoordinates.insert(newCoordinates.end(), from, from + count * d);
            newStarts.push_back(newStarts.back() + count);
        }
        store.vertexStarts.swap(newStarts);
        store.vertices.swap(newCoordinates);
    }
    starts = std::vector<std::size_t>();
    coordinates = std::vector<float>();
    aside.clear();
    planned = false;
}
