#pragma once
// Reports how far the vertex routines are to the engine's vertexProgress,
// so that a caller can follow and cancel the vertex phase.
#include <cstddef>
#include "engine/setup/process_ag.h"

class VertexProgress {
public:
    explicit VertexProgress(ProcessAg& engine) : engine_(engine) {}

    // After another facet's `vertices` vertices (the facets are visited in
    // the order they are stored, not by index): calls the engine's
    // vertexProgress with the facets done every progressInterval facets and
    // every kVertexProgressStep vertices. False when it cancels; the
    // engine's outcome is then QUORVEL_CANCELLED.
    bool FacetDone(std::size_t vertices) {
        if (!engine_.vertexProgress) return true;
        const std::size_t facetsDone = ++done_;
        sinceReport_ += vertices;
        const std::size_t interval = engine_.progressInterval > 0 ? engine_.progressInterval : 1024;
        if (facetsDone % interval != 0 && sinceReport_ < ProcessAg::kVertexProgressStep) return true;
        sinceReport_ = 0;
        if (engine_.vertexProgress(facetsDone) == 0) return true;
        engine_.outcome = QUORVEL_CANCELLED;
        return false;
    }

private:
    ProcessAg& engine_;
    std::size_t sinceReport_ = 0;
    std::size_t done_ = 0;
};
