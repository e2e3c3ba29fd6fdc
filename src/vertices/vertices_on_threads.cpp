#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>
#include "engine/setup/process_ag.h"
#include "vertices/vertex_scratch.h"

void ProcessAg::VerticesOnThreads(int threads, const std::function<void(std::size_t, Facet&, VertexScratch&)>& one) {
    std::vector<VertexScratch> scratches(static_cast<std::size_t>(threads));
    for (VertexScratch& s : scratches) s.spares = &s.ownSpares;
    std::atomic<std::size_t> facetsDone{0};
    std::atomic<std::size_t> verticesDone{0};
    // Reported as the sequential routines report: every progressInterval
    // facets and every kVertexProgressStep vertices, here as the counts
    // pass them between two looks.
    const std::size_t interval = progressInterval > 0 ? progressInterval : 1024;
    std::size_t reportedFacets = 0;
    std::size_t reportedVertices = 0;
    bool cancelled = false;
    const auto poll = [&] {
        if (!vertexProgress || cancelled) return !cancelled;
        const std::size_t facets = facetsDone.load();
        const std::size_t vertices = verticesDone.load();
        if (facets / interval == reportedFacets / interval && vertices - reportedVertices < kVertexProgressStep) {
            return true;
        }
        reportedFacets = facets;
        reportedVertices = vertices;
        cancelled = vertexProgress(facets) != 0;
        return !cancelled;
    };
    ForEachFacetOnThreads(
        threads,
        [&](std::size_t thread, std::size_t i, Facet& facet) {
            one(i, facet, scratches[thread]);
            verticesDone.fetch_add(facet.vertices.size(), std::memory_order_relaxed);
            facetsDone.fetch_add(1, std::memory_order_relaxed);
            return true;
        },
        poll, true);
    if (cancelled) outcome = QUORVEL_CANCELLED;
}
