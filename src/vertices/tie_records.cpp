#include "vertices/tie_records.h"

#include <algorithm>

namespace {

// Whether the group (start, size) is rearranged by the vertex computation.
bool Rearranged(const std::vector<float>& weights, int positions, int start, int size) {
    if (start < 0 || size < 0 || size > positions - start) return false;
    for (int i = start + 1; i < start + size; ++i) {
        if (weights[i] > weights[i - 1]) return true;
    }
    return false;
}

}  // namespace

void PlanTieRecords(FacetStore& store, const std::vector<float>& weights, int positions) {
    const std::size_t facets = store.Size();
    std::vector<std::size_t> starts(facets + 1, 0);
    positions = std::min(positions, static_cast<int>(weights.size()));
    for (std::size_t i = 0; i < facets; ++i) {
        const std::size_t first = i == 0 ? 0 : store.groupEnds[i - 1];
        std::size_t room = 0;
        for (std::size_t g = first; g < store.groupEnds[i]; ++g) {
            const int start = store.groups[2 * g];
            const int size = store.groups[2 * g + 1];
            if (Rearranged(weights, positions, start, size)) room += 2 + static_cast<std::size_t>(size);
        }
        starts[store.PlaceOf(i) + 1] = room;
    }
    for (std::size_t p = 0; p < facets; ++p) starts[p + 1] += starts[p];
    store.ties.assign(starts.back(), -1);
    store.tieStarts = std::move(starts);
}

void RecordTies(FacetStore& store, std::size_t i, const Facet& facet, const std::vector<TieGroup>& groups) {
    const std::size_t place = store.PlaceOf(i);
    if (place + 1 >= store.tieStarts.size()) return;
    int* to = store.ties.data() + store.tieStarts[place];
    const std::size_t room = store.tieStarts[place + 1] - store.tieStarts[place];
    std::size_t written = 0;
    bool fits = !facet.vertices.empty();
    for (const TieGroup& group : groups) {
        if (!fits) break;
        if (group.arrangements->size() < 2) continue;
        const int size = static_cast<int>(group.arrangements->front().size());
        if (written + 2 + static_cast<std::size_t>(size) > room ||
            static_cast<std::size_t>(group.start + size) > facet.order.size()) {
            fits = false;
            break;
        }
        to[written++] = group.start;
        to[written++] = size;
        for (int j = 0; j < size; ++j) to[written++] = facet.order[group.start + j];
    }
    if (fits && written == room) return;
    std::fill(to, to + room, -1);
}
