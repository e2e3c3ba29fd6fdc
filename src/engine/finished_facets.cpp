/*
 * Keeps finished facets with their orders, which compactOrders moves out of the facets into
 * finishedOrders, and with one vertex per facet in ownVertices. The lists are matched by index:
 * StoreFacet extends them together and ClearFacets empties them together. ForEachFacetWithOrder
 * lends each facet its order for one visit.
 */
#include <utility>
#include "quorvel/process_ag.h"

void ProcessAg::StoreFacet(Facet facet) {
    facet.visited = true;
    Point p(0);
    p.coordinates = ExtremePointOf(facet.order);
    p.dimension = dimension;
    // Appended only while in step: 5 facets in dimension 3 need 15 floats. Otherwise OwnVertexOf
    // sees the mismatch and returns null.
    if (ownVertices.size() == facets.size() * static_cast<std::size_t>(dimension)) {
        ownVertices.insert(ownVertices.end(), p.coordinates.begin(), p.coordinates.end());
    }
    facet.CalculateAbsoluteMemberH(std::move(p));
    if (compactOrders) {
        finishedOrders.Append(facet.order);
        facet.order = std::vector<int>();  // frees the positions, unlike `= {}`
    }
    facets.push_back(std::move(facet));
}

void ProcessAg::ClearFacets() {
    facets.clear();
    finishedOrders.Clear();
    ownVertices.clear();
}

// The index comes from the facet's address, so a copy held outside the list gives null.
const float* ProcessAg::OwnVertexOf(const Facet& facet) const {
    const auto d = static_cast<std::size_t>(dimension);
    if (facets.empty() || ownVertices.size() != facets.size() * d || &facet < facets.data() ||
        &facet >= facets.data() + facets.size()) {
        return nullptr;
    }
    return ownVertices.data() + static_cast<std::size_t>(&facet - facets.data()) * d;
}

bool ProcessAg::ForEachFacetWithOrder(const std::function<bool(Facet&)>& visit) {
    if (!compactOrders || finishedOrders.Size() != facets.size()) {
        for (Facet& f : facets) {
            if (!visit(f)) return false;
        }
        return true;
    }
    // One buffer lends its room to each facet's order in turn.
    std::vector<int> working;
    return finishedOrders.Replay([&](std::size_t i, const std::vector<int>& order) {
        Facet& f = facets[i];
        working.assign(order.begin(), order.end());
        f.order.swap(working);
        const bool goOn = visit(f);
        // Swapping back takes the positions out of the facet and keeps the buffer's room; changes
        // the visitor made to f.order are overwritten at the next assign.
        f.order.swap(working);
        return goOn;
    });
}
