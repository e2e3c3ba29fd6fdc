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

void AppendVertices(std::vector<std::size_t>& starts, std::vector<float>& coordinates,
                    std::vector<std::uint64_t>& keys, const Facet& facet, int dimension) {
    if (starts.empty()) starts.push_back(0);
    for (const ExtremePoint& v : facet.vertices) {
        AppendCoordinates(coordinates, v.coordinates, dimension);
        keys.push_back(v.key);
    }
    starts.push_back(starts.back() + facet.vertices.size());
}

}  // namespace

// This also resets `dimension` and drops the layout and any planned starts, so the next Append
// sets the dimension anew.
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
    // A facet added to a store with a layout goes after those it places.
    if (!layout.empty()) layout.push_back(static_cast<std::uint32_t>(Size() - 1));
    // A walk stores its facets without vertices: their starts, all zero,
    // are left out until a facet has some.
    if (facet.vertices.empty() && vertexStarts.empty()) return;
    if (vertexStarts.empty()) vertexStarts.assign(Size(), 0);
    AppendVertices(vertexStarts, vertices, vertexKeys, facet, dimension);
}

namespace {

// The array of `width` values per facet with facet i's values at place
// layout[i]; the old array goes once the new one is written.
template <typename T>
void Permute(std::vector<T>& values, const std::vector<std::uint32_t>& layout, std::size_t width) {
    // The layout must be a permutation, or some places would keep default values. Layout 2, 0, 1
    // turns the values 10, 20, 30 into 20, 30, 10.
    std::vector<T> placed(values.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
        std::copy(values.begin() + static_cast<std::ptrdiff_t>(i * width),
                  values.begin() + static_cast<std::ptrdiff_t>((i + 1) * width),
                  placed.begin() + static_cast<std::ptrdiff_t>(layout[i] * width));
    }
    values = std::move(placed);
}

}  // namespace

void FacetStore::ApplyLayout() {
    if (layout.empty()) return;
    if (layout.size() != Size()) throw std::logic_error("a facet layout that does not fit the store");
    Permute(normals, layout, static_cast<std::size_t>(dimension));
    Permute(constants, layout, 1);
    Permute(polygonal, layout, 1);
    // With the layout gone PlaceOf returns its argument, so an index now means a place in the
    // region, and a second call does nothing.
    layout = std::vector<std::uint32_t>();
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
        const std::size_t entry = VertexStart(i) + k;
        v.key = entry < vertexKeys.size() ? vertexKeys[entry] : 0;
    }
}

FacetStore::VertexRewrite::VertexRewrite(FacetStore& store) : store(store), states(store.Size(), kUntouched) {
    if (store.plannedStarts.size() == store.Size() + 1) {
        planned = true;
        starts = std::move(store.plannedStarts);
        coordinates.assign(starts.back() * static_cast<std::size_t>(store.dimension), 0.0f);
        keys.assign(starts.back(), 0);
    }
    store.plannedStarts = std::vector<std::size_t>();
}

void FacetStore::VertexRewrite::Write(const Facet& facet, float* to, std::uint64_t* keys) const {
    const auto d = static_cast<std::size_t>(store.dimension);
    for (const ExtremePoint& v : facet.vertices) {
        if (v.coordinates.size() != d) throw std::invalid_argument("a vertex does not match the store's dimension");
        to = std::copy(v.coordinates.begin(), v.coordinates.end(), to);
        *keys++ = v.key;
    }
}

void FacetStore::VertexRewrite::Set(std::size_t i, const Facet& facet) {
    if (i >= store.Size() || states[i] != kUntouched) {
        throw std::logic_error("facet vertices rewritten twice or out of range");
    }
    store.polygonal[i] = facet.polygonal ? 1 : 0;
    const auto d = static_cast<std::size_t>(store.dimension);
    const std::size_t count = facet.vertices.size();
    const std::size_t place = store.PlaceOf(i);
    if (planned && count == starts[place + 1] - starts[place]) {
        Write(facet, coordinates.data() + starts[place] * d, keys.data() + starts[place]);
        states[i] = kWritten;
    } else if (!planned && count == store.VertexCount(i) && store.vertexKeys.size() * d == store.vertices.size()) {
        Write(facet, store.vertices.data() + store.VertexStart(i) * d, store.vertexKeys.data() + store.VertexStart(i));
        states[i] = kWritten;
    } else {
        Aside kept{i, std::vector<float>(count * d), std::vector<std::uint64_t>(count)};
        Write(facet, kept.coordinates.data(), kept.keys.data());
        states[i] = kAside;
        std::lock_guard<std::mutex> lock(asideMutex);
        aside.push_back(std::move(kept));
    }
}

void FacetStore::VertexRewrite::Finish() {
    if (store.Size() == 0) return;
    const bool complete = std::find(states.begin(), states.end(), kUntouched) == states.end();
    if (aside.empty() && (!planned || complete)) {
        if (planned) {
            store.vertexStarts.swap(starts);
            store.vertices.swap(coordinates);
            store.vertexKeys.swap(keys);
        }
    } else {
        // Facet by facet from where its vertices are now: the planned arrays,
        // those kept aside, or the store (written in place, or not given).
        // The facets are laid out in the order of their places.
        const auto d = static_cast<std::size_t>(store.dimension);
        std::sort(aside.begin(), aside.end(),
                  [&](const Aside& a, const Aside& b) { return store.PlaceOf(a.facet) < store.PlaceOf(b.facet); });
        // Keys only where the store has one for each vertex.
        const bool storeKeys = store.vertexKeys.size() * d == store.vertices.size();
        std::vector<std::uint32_t> atPlace;
        if (!store.layout.empty()) {
            atPlace.resize(store.Size());
            for (std::size_t i = 0; i < store.Size(); ++i) atPlace[store.layout[i]] = static_cast<std::uint32_t>(i);
        }
        std::vector<std::size_t> newStarts{0};
        std::vector<float> newCoordinates;
        std::vector<std::uint64_t> newKeys;
        newStarts.reserve(store.Size() + 1);
        auto nextAside = aside.begin();
        for (std::size_t place = 0; place < store.Size(); ++place) {
            const std::size_t i = atPlace.empty() ? place : atPlace[place];
            const float* from = nullptr;
            const std::uint64_t* fromKeys = nullptr;
            std::size_t count = 0;
            if (states[i] == kAside) {
                from = nextAside->coordinates.data();
                fromKeys = nextAside->keys.data();
                count = nextAside->keys.size();
                ++nextAside;
            } else if (states[i] == kWritten && planned) {
                from = coordinates.data() + starts[place] * d;
                fromKeys = keys.data() + starts[place];
                count = starts[place + 1] - starts[place];
            } else {
                from = store.vertices.data() + store.VertexStart(i) * d;
                if (storeKeys) fromKeys = store.vertexKeys.data() + store.VertexStart(i);
                count = store.VertexCount(i);
            }
            newCoordinates.insert(newCoordinates.end(), from, from + count * d);
            if (fromKeys != nullptr) {
                newKeys.insert(newKeys.end(), fromKeys, fromKeys + count);
            } else {
                newKeys.resize(newKeys.size() + count, 0);
            }
            newStarts.push_back(newStarts.back() + count);
        }
        store.vertexStarts.swap(newStarts);
        store.vertices.swap(newCoordinates);
        store.vertexKeys.swap(newKeys);
    }
    starts = std::vector<std::size_t>();
    coordinates = std::vector<float>();
    keys = std::vector<std::uint64_t>();
    aside.clear();
    planned = false;
}
