#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>
#include "geometry/corner_incidence.h"

namespace quorvel::detail {

// A pulling triangulation of a facet from the region's face lattice, with
// no hull computation: a k-face that is not a simplex is split into the
// cones from its first corner over those of its (k-1)-faces that miss that
// corner, and so on down to simplices. The faces come from the incidences
// alone: every face of the region is the set of corners it shares with some
// facet, so the ridges of a facet F are the largest of the sets F ∩ H over
// the facets H on its corners, and below that the facets of a face S of P
// are the largest of the sets S ∩ Q over the other facets Q of P. Faces are
// sets of the facet's corners, held as bit sets of as many words as the
// facet needs.
class PullingTriangulation {
public:
    explicit PullingTriangulation(const CornerIncidence& incidence);

    // The simplices of facet f, a (dimension)-face, into `simplices`
    // (replaced): dimension + 1 corners each, as rows of the facet's own
    // vertex entries. False when its corner sets do not form a face lattice
    // (a corner left unmerged or two merged): a face with too few faces, an
    // edge with more than two corners.
    bool Triangulate(std::size_t f, int dimension, std::vector<std::size_t>& simplices);

private:
    using Word = std::uint64_t;
    bool Pull(std::size_t depth, int k);
    void FacesOf(std::size_t depth, int k);
    Word* Face(std::size_t depth) { return face_.data() + depth * words_; }
    Word* Found(std::size_t depth, std::size_t i) { return faces_[depth].data() + i * words_; }

    const CornerIncidence& incidence_;
    std::vector<std::size_t>* simplices_ = nullptr;
    const std::size_t* rows_ = nullptr;               // each corner's row among the facet's entries
    std::size_t facet_ = 0;
    const std::size_t* corners_ = nullptr;            // the facet's corners, ascending
    std::size_t cornerCount_ = 0;
    std::size_t words_ = 1;                           // words of a corner set
    unsigned stamp_ = 0;
    std::vector<unsigned> seen_;                      // per facet: the stamp of the last look
    std::vector<std::uint32_t> slotOf_;               // per facet: where its shared corners go
    std::vector<std::size_t> chain_;                  // the corners pulled so far, then a simplex's last ones
    std::vector<Word> face_;                          // per depth: the face being split
    std::vector<std::vector<Word>> faces_;            // per depth: its faces, one after another
    std::vector<std::size_t> kept_;                   // per depth: how many faces it has
    std::vector<std::pair<std::size_t, std::size_t>> sizes_;  // scratch: (size, index) of the sets found
    std::vector<Word> keptSets_;                      // scratch: the largest sets
};

}  // namespace quorvel::detail
