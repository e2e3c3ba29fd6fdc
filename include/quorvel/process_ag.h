#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>
#include <boost/dynamic_bitset.hpp>
#include "quorvel/data_vector.h"
#include "quorvel/facet.h"
#include "quorvel/hash_table.h"
#include "quorvel/kface.h"
#include "quorvel/point.h"
#include "quorvel/outcome.h"
#include "quorvel/vector.h"

// The region engine: all the state of one computation of a trimmed region.
class ProcessAg {
public:
    std::vector<Point> points;
    Point centre;
    std::string notion;
    std::vector<Facet> facets;
    float alpha;
    std::deque<Facet> pendingFacets;
    int dimension;
    int pointCount;
    Vector direction;
    std::vector<float> weights;
    HashTable hashTable;

    // How the walk ended: QUORVEL_OK, QUORVEL_OK_ROBUST, QUORVEL_SINGLE_POINT,
    // QUORVEL_TOO_MANY_TIES, QUORVEL_NUMERICAL_BREAKDOWN,
    // QUORVEL_DEGENERATE_DATA, QUORVEL_INVALID_ARGUMENT or QUORVEL_CANCELLED.
    int outcome = QUORVEL_OK;

    // Optional: called with the number of facets finished so far, every
    // `progressInterval` facets; a non-zero return cancels the walk.
    std::function<int(std::size_t)> progress;
    std::size_t progressInterval = 1024;

    // Seconds from the start of ComputeHyperplanes to the first facet, and
    // to its end, measured on a steady clock of the engine's own.
    double firstFacetSeconds = 0.0;
    double walkSeconds = 0.0;

    // When true (the file entry point), the engine assigns the exported
    // `stat_direction` before it sorts and calls RecordTime after the first
    // facet. When false it touches no process-wide state.
    bool useGlobals = true;

    // For measurements only: walk without the mends of the ridge marks, the
    // known-facet test, the released pairs and the per-facet check, stopping
    // after `literalFacetLimit` facets when that is not 0.
    bool literalWalk = false;
    std::size_t literalFacetLimit = 0;

    ProcessAg(std::string notion, float alpha, int dimension, int pointCount,
              std::vector<Point> points, std::vector<float> weights, bool useGlobals = true);

    void WeightsGenerator();
    std::vector<float> CurrentExtremePoint(const std::vector<int>& order) const;

    // The walk over the facets.
    void ComputeHyperplanes();

    std::vector<DataVector> GetCriticalVectors(const Facet& f) const;
    std::vector<std::vector<float>> GetDefVectors_kFace(const kFace& f) const;
    Vector FindRotDirection(const kFace& f) const;
    kFace RemoveOneDoF(kFace f, const Vector& r) const;

    // Vertices of every facet.
    void CalculateAllVertices();
    void CalculateAllVertices3d();
    template <typename T>
    std::vector<std::vector<std::vector<T>>> SelectCombins(std::vector<T> v, int k) const;

private:
    // The walk itself, without the timing of ComputeHyperplanes.
    void Walk(std::chrono::steady_clock::time_point started);
    // Sorts `points` by ascending projection on `direction`, as
    // Permutation::StaticPointOrder orders them.
    void SortPoints();
    // Turns f's normal along r to the first crossing and records the new tie;
    // false, with f unchanged, when there is no crossing. When crossing a
    // ridge, positions [releasedFirst, releasedEnd) hold the split tie group.
    bool TryRemoveOneDoF(kFace& f, const Vector& r, int releasedFirst = -1, int releasedEnd = -1) const;
    // The vertices of one facet by the general enumeration.
    void CalculateVerticesOf(Facet& facet) const;
    // The ridge of an accepted split `bits` (s set bits) of the tie group at list index g.
    kFace MakeRidge(const Facet& f, std::size_t g, const boost::dynamic_bitset<>& split, int s) const;
    // Calls visit(ridge, K, L) for every accepted split of every tie group of
    // f, in order; false when a visit or a too large group stops it.
    template <typename Visit>
    bool ForEachRidge(const Facet& f, Visit&& visit);
    // The lower end of a one-dimensional region.
    void AddLowerEnd();
    // Whether a split of the tie group (K, L) with s positions in its first part gives a ridge.
    bool AcceptSplit(int K, int L, int s) const;
    // Crosses the ridge Q of a split of group (K, L); false when no facet can be reached.
    bool CrossRidge(const kFace& Q, int K, int L);
    // Checks that a new facet's order agrees with its normal; false on breakdown.
    bool FacetIsConsistent(const kFace& f) const;
    // Puts a new facet on the work list unless it was found before.
    void AddFoundFacet(kFace face);

public:
    // The largest disagreement between a facet's order and its normal seen
    // by the walk's check, in the units of the data.
    mutable double largestInconsistency = 0.0;

private:
    std::unordered_set<FaceIdentity, FaceIdentityHash> foundFacets;
    double checkTolerance = 0.0;
};
