#pragma once
#include <cstddef>
#include <vector>

// A facet of the perturbed walk snapped to the original points: its unit
// normal, the level n.v of its vertices, and where they lie in a shared
// array of vertices (row after row).
struct TiedPiece {
    std::vector<double> normal;
    double level = 0.0;
    std::size_t firstVertex = 0;
    std::size_t vertexCount = 0;
};

// The hyperplane each piece lies on, as an index from 0 to the number of
// hyperplanes (returned in `count`): a piece joins the hyperplane of an
// earlier one when their normals are close and each one's vertices lie
// within `tolerance` of the other's hyperplane, so that their union is flat.
std::vector<std::size_t> MergePieces(const std::vector<TiedPiece>& pieces, const std::vector<double>& vertices,
                                     int dimension, double tolerance, std::size_t& count);
