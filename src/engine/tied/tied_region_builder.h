#pragma once
// One attempt of the tied method, phase by phase: the points offset by a
// small perturbation are walked in double precision, each facet of the
// perturbed walk (a piece) is snapped to the exact hyperplane of the
// original points of its ties, the pieces of one hyperplane are merged into
// one facet with the corners of their rearrangements, and the facets are
// handed to the engine once they close up.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>
#include "engine/numerics/exact_arithmetic.h"
#include "engine/storage/facet_store.h"
#include "engine/storage/order_log.h"
#include "engine/tied/space_corners.h"
#include "engine/tied/tied_checks.h"
#include "engine/tied/tied_merge.h"
#include "geometry/facet.h"
#include "geometry/hull_messages.h"

class ProcessAg;

class TiedRegionBuilder {
public:
    // `started` is when the method began (for the first facet's time).
    TiedRegionBuilder(ProcessAg& engine, std::chrono::steady_clock::time_point started);
    TiedRegionBuilder(const TiedRegionBuilder&) = delete;
    TiedRegionBuilder& operator=(const TiedRegionBuilder&) = delete;

    // The phases in their order. Each returns QUORVEL_OK when the next is to
    // run, else the attempt's outcome (QUORVEL_OK_ROBUST: the region is in
    // the engine).

    // Screens the input, and sets the engine's centred coordinates from the
    // points' shortest decimals and its walk coordinates offset by
    // `perturbation` times the spread, in the given pattern of offsets.
    int PrepareCoordinates(double perturbation, std::uint64_t pattern);
    // Walks the perturbed points into the engine's finished facets (the
    // pieces); in one dimension they are the region.
    int WalkPerturbed();
    // Snaps each piece to its exact hyperplane; in the plane each facet is
    // written at its first piece.
    int AssignHyperplanes();
    // Above the plane, merges the candidates of each piece into its
    // hyperplane and writes the facet at its last piece; then checks that
    // the facets close up.
    int MergeAndEmit();
    // Replaces the pieces by the facets.
    int HandOver();

private:
    // Every few thousand pieces, whether the computation has taken the
    // memory it may.
    bool MemoryRunsOut(std::size_t piece);
    // The two ends of a plane edge, exactly: the order along its exact
    // normal with each tie group sorted along the edge one way and the
    // other (the region's points just before and after the edge's normal),
    // summed in double over the centred points.
    void PlaneCorners(const exact::Row& normal, const std::vector<int>& along, const std::vector<int>& starts,
                      const std::vector<int>& sizes, std::vector<double>& ends);
    // Writes the facet of hyperplane h, if it is one, from the order `start`
    // of one of its pieces; for d >= 4 with the corners and volume found.
    void Emit(std::uint32_t h, const exact::Row& exactNormal, const std::vector<int>& start,
              std::vector<double>& found, double volume);
    // Merges piece i into its hyperplane, and writes the facet at its last
    // piece; false to stop the pass.
    bool MergePiece(std::size_t i, Facet& f, HullMessages& messages);
    // In space: merges into h the candidates of every arrangement of the
    // face exactly along normal_, the copies of each point kept together,
    // from the order `start` of one of its pieces; false, with nothing
    // merged, when they are too many. Where most faces have too many
    // (lattices), the rest are not tried.
    bool WholeFace(std::uint32_t h, const std::vector<int>& start);

    static constexpr std::uint32_t kNoHyperplane = 0xFFFFFFFFu;

    ProcessAg& engine_;
    std::chrono::steady_clock::time_point started_;
    int d_;
    int n_;
    std::size_t du_;

    // The points as integers over one power of ten, and forms of them.
    int decimalExponent_ = 0;
    std::vector<exact::Row> integerPoints_;
    std::vector<long long> integerInSixtyFourBits_;
    std::vector<double> integerInDouble_;
    long long largestInteger_ = 0;
    // In space the candidates are kept exactly, and each facet's corners are
    // the exact polygon of its candidates.
    bool exactCorners_ = false;
    std::optional<exact::SpaceCorners> spaceCorners_;
    // The region's points are the weighted sums divided by the weights' sum,
    // times the spread.
    double scaleOfSums_ = 1.0;

    // The hyperplane of each piece, and above the plane whether each piece
    // is the last of its hyperplane.
    std::optional<Hyperplanes> hyperplanes_;
    std::vector<std::uint32_t> pieceOf_;
    std::vector<std::size_t> lastPiece_;
    std::vector<bool> closes_;
    // Above space, the candidates of the hyperplanes met and not finished.
    std::unordered_map<std::uint32_t, std::vector<double>> candidates_;
    // In the plane, whether each hyperplane's facet is written.
    std::vector<bool> emitted_;
    bool tooLarge_ = false;
    bool offFacet_ = false;
    bool outOfMemory_ = false;

    // The facets written, plain or compact as the engine keeps them.
    std::vector<Facet> plain_;
    FacetStore store_;
    OrderLog orders_;
    Closure closure_;

    // Scratch of Emit and PlaneCorners.
    std::vector<int> sorted_;
    std::vector<int> groupStarts_;
    std::vector<int> groupSizes_;
    std::vector<double> u_;
    std::vector<double> facetCorners_;
    std::vector<int> arranged_;
    std::vector<std::uint64_t> endKeys_;  // the arrangement key of each end
    std::vector<std::size_t> cornerIndices_;
    // Scratch of MergePiece.
    std::vector<double> base_;
    std::vector<double> orientation_;
    std::vector<double> found_;
    exact::Row normal_;
    std::vector<int> pieceOrder_;
    std::vector<int> pieceStarts_;
    // In space, how each hyperplane's corners are found: from the whole
    // face at its first piece (its other pieces then add nothing), or from
    // every piece; the first copy of each point; the scratch of WholeFace.
    enum : std::uint8_t { kUnmet, kByPieces, kWhole };
    std::vector<std::uint8_t> faceRoute_;
    std::vector<int> firstCopy_;
    std::vector<int> faceOrder_;
    std::vector<int> faceStarts_;
    std::vector<int> faceSizes_;
    std::size_t wholeTried_ = 0;
    std::size_t wholeTaken_ = 0;
};
