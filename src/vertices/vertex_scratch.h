#pragma once
#include <cstddef>
#include <map>
#include <vector>
#include "geometry/extreme_point.h"

// A tie group of a facet, which starts at position `start`, with its
// admissible arrangements as positions within the group.
struct TieGroup {
    int start;
    const std::vector<std::vector<int>>* arrangements;
};

// What the vertex enumeration of one facet lends the next. The arrangements
// of a tie group depend only on how its positions split into runs of equal
// weight, so they are built once per run pattern, as positions within the
// group, and applied to each group's own points.
struct VertexScratch {
    std::map<std::vector<int>, std::vector<std::vector<int>>> arrangementsByRuns;
    std::vector<int> runLengths;
    std::vector<int> candidate;
    std::vector<TieGroup> groups;
    std::vector<std::size_t> choice;
    // The room of vertices for the routines of a thread of their own; null:
    // the engine's.
    std::vector<ExtremePoint>* spares = nullptr;
    std::vector<ExtremePoint> ownSpares;
};
