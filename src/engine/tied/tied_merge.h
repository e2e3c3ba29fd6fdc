#pragma once
#include <cstddef>
#include <vector>
#include "engine/tied/exact_arithmetic.h"

// A facet of the perturbed walk snapped to the original points: its exact
// reduced normal, and where its vertices lie in a shared array of vertices
// (row after row).
struct TiedPiece {
    exact::Row normal;
    std::size_t firstVertex = 0;
    std::size_t vertexCount = 0;
};

// The hyperplane each piece lies on, as an index from 0 to the number of
// hyperplanes (returned in `count`), numbered as first met: every piece
// supports the region, so pieces with one exact normal lie on one
// hyperplane.
std::vector<std::size_t> MergePieces(const std::vector<TiedPiece>& pieces, std::size_t& count);
