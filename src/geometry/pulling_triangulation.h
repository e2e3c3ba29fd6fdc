#pragma once
#include <cstddef>
#include <functional>
#include <vector>
#include "geometry/corner_incidence.h"

namespace quorvel::detail {

// A pulling triangulation of a facet from the region's face lattice, with
// no hull computation: a k-face that is not a simplex is split into the
// cones from its first corner over those of its (k-1)-faces that miss that
// corner, and so on down to simplices. The faces of a face S come from the
// incidences alone: every face of the region is the set of corners it
// shares with some facet, so the (k-1)-faces of S are the largest of the
// sets S ∩ H over the facets H on its corners.
class PullingTriangulation {
public:
    explicit PullingTriangulation(const CornerIncidence& incidence);

    // Calls simplex(corners) for each simplex of facet f, a (dimension)-face,
    // with dimension + 1 distinct corners (indices of the distinct-vertex
    // table). False, after some simplices perhaps, when the corner sets do
    // not form a face lattice (a corner left unmerged or two merged): a
    // face with too few faces, an edge with more than two corners.
    bool Triangulate(std::size_t f, int dimension, const std::function<void(const std::size_t*)>& simplex);

private:
    bool Pull(std::size_t depth, int k);
    void FacesOf(std::size_t depth, int k);

    const CornerIncidence& incidence_;
    const std::function<void(const std::size_t*)>* simplex_ = nullptr;
    std::size_t facet_ = 0;
    unsigned stamp_ = 0;
    std::vector<unsigned> seen_;                      // per facet: the stamp of the last look
    std::vector<std::size_t> chain_;                  // the corners pulled so far, then a simplex's last ones
    std::vector<std::vector<std::size_t>> face_;      // per depth: the face being split
    std::vector<std::vector<std::vector<std::size_t>>> faces_;  // per depth: its faces
    std::vector<std::size_t> kept_;                   // scratch: the faces' count per depth
};

}  // namespace quorvel::detail
