#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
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
// sets of the facet's corners, numbered in the order of its vertex entries
// and held as bit sets of as many words as the facet needs.
//
// The triangulation depends on the facet's ridges as sets of those numbers
// alone, and facets of one shape listed in one order (the vertex
// computation lists the corners of like facets alike) have the same sets:
// so the triangulations found are kept by those sets and reused.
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
    // A triangulation kept for the ridges that gave it.
    struct Known {
        std::size_t ridgesBegin, ridgesEnd;        // in knownRidges_
        std::size_t simplicesBegin, simplicesEnd;  // in knownSimplices_, corner numbers
        int dimension;
        std::size_t corners;
        bool whole;
    };

    void RidgesOf(int k);
    bool Pull(std::size_t depth, int k);
    void FacesOf(std::size_t depth, int k);
    std::size_t KeepLargest(std::size_t depth, std::size_t count, int k);
    Word* Face(std::size_t depth) { return face_.data() + depth * words_; }
    Word* Found(std::size_t depth, std::size_t i) { return faces_[depth].data() + i * words_; }
    const Known* Find(std::uint64_t key, int dimension) const;
    void Keep(std::uint64_t key, int dimension, bool whole);

    const CornerIncidence& incidence_;
    std::vector<std::uint32_t> simplexCorners_;  // the simplices found, as corner numbers
    std::size_t facet_ = 0;
    const std::uint32_t* corners_ = nullptr;  // the facet's corners, in entry order
    std::size_t cornerCount_ = 0;
    std::size_t words_ = 1;  // words of a corner set
    // Per facet: the stamp of the last look at it, and where the corners it
    // shares go, side by side.
    struct Look {
        std::uint32_t stamp;
        std::uint32_t slot;
    };
    std::uint32_t stamp_ = 0;
    std::vector<Look> looks_;
    std::vector<std::uint32_t> chain_;                        // the corners pulled so far, then a simplex's last ones
    std::vector<Word> face_;                                  // per depth: the face being split
    std::vector<std::vector<Word>> faces_;                    // per depth: its faces, one after another
    std::vector<std::size_t> kept_;                           // per depth: how many faces it has
    std::vector<std::pair<std::size_t, std::size_t>> sizes_;  // scratch: (size, index) of the sets found
    std::vector<Word> keptSets_;                              // scratch: the largest sets
    std::vector<std::size_t> order_;                          // scratch: the ridges in ascending order of their words

    std::unordered_map<std::uint64_t, std::vector<std::size_t>> knownByKey_;
    std::vector<Known> known_;
    std::vector<Word> knownRidges_;
    std::vector<std::uint32_t> knownSimplices_;
};

}  // namespace quorvel::detail
