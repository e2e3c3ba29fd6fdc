#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include "engine/setup/copies.h"
#include "engine/setup/process_ag.h"
#include "engine/checks/certificate.h"
#include "engine/checks/data_checks.h"
#include "engine/numerics/exact_arithmetic.h"
#include "engine/tied/copy_arrangements.h"
#include "engine/numerics/facet_corners.h"
#include "engine/walk/facet_walk.h"
#include "engine/tied/space_corners.h"
#include "engine/tied/tied_arrangements.h"
#include "engine/tied/tied_checks.h"
#include "engine/tied/tied_merge.h"
#include "engine/tied/tied_perturbation.h"
#include "engine/tied/tied_snap.h"
#include "quorvel/region.h"

namespace {

// A tie group of the perturbed walk has at most d points; larger ones are
// not enumerated.
constexpr int kLargestGroup = 10;

// The unit normal in double of an exact normal.
std::vector<double> UnitNormal(const exact::Row& normal) {
    std::vector<double> u(normal.size());
    double squares = 0.0;
    for (std::size_t k = 0; k < normal.size(); ++k) {
        u[k] = normal[k].convert_to<double>();
        squares += u[k] * u[k];
    }
    const double length = std::sqrt(squares);
    for (double& x : u) x /= length;
    return u;
}

}  // namespace

int ProcessAg::TiedRegionAt(double perturbation, std::chrono::steady_clock::time_point started) {
    outcome = QUORVEL_OK;
    ClearFacets();
    pendingFacets.clear();
    preciseSums = false;
    walkCoordinates = std::vector<double>();
    auto finish = [&](int result) {
        if (result != QUORVEL_OK_ROBUST) ClearFacets();
        walkCoordinates = std::vector<double>();
        walkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        outcome = result;
        return result;
    };
    if (pointCount < 1 || dimension < 1) return finish(QUORVEL_BAD_SIZE);
    SortPoints();
    const int screened = ScreenInput(*this);
    if (screened != QUORVEL_OK) return finish(screened);
    RecordWeightedPositions();
    // Marks an earlier walk left would stop this one.
    hashTable.ClearMarks();

    const int d = dimension;
    const int n = pointCount;
    const auto du = static_cast<std::size_t>(d);
    PrepareCentredCoordinates();
    // The points as recorded: their shortest decimals, centred and scaled
    // like the single-precision coordinates, so that the ties the facets
    // are snapped to hold to double rounding in the vertices too.
    {
        const std::vector<double> decimals = exact::DecimalCoordinates(points, dimension);
        for (std::size_t i = 0; i < decimals.size(); ++i) {
            centredCoordinates[i] = (decimals[i] - preciseMean[i % du]) / preciseScale;
        }
    }
    preciseSums = true;
    // Tolerances in units of the spread: ties of the original points are
    // exact ties up to the rounding of the double-precision sums.
    const double tieTolerance = 1e-9;
    const double vertexTolerance = 4.0 * tieTolerance;
    // The walk sees each coordinate scaled to a range of 1, then offset: a
    // coordinate of far smaller range than the others (a ratio against an
    // area) would otherwise be offset by a large part of its range. Scaling
    // a coordinate keeps every order and tie of the walk; the facets are
    // snapped to the points as they are.
    {
        std::vector<double> scaled = centredCoordinates;
        for (std::size_t k = 0; k < du; ++k) {
            double low = INFINITY;
            double high = -INFINITY;
            for (std::size_t i = k; i < scaled.size(); i += du) {
                low = std::min(low, scaled[i]);
                high = std::max(high, scaled[i]);
            }
            const double range = high - low;
            if (!(range > 0.0)) continue;
            for (std::size_t i = k; i < scaled.size(); i += du) scaled[i] /= range;
        }
        walkCoordinates = PerturbedCoordinates(scaled, d, perturbation);
    }

    // The perturbed points are in general position: the double-precision
    // walk lists their facets, up to the bound of any region's.
    const double bound = FacetBound(*this);
    bool overBound = false;
    const auto userProgress = progress;
    const std::size_t userInterval = progressInterval;
    if (!userProgress) progressInterval = 1024;
    progress = [&](std::size_t count) {
        if (static_cast<double>(count) > bound) {
            overBound = true;
            return 1;
        }
        return userProgress ? userProgress(count) : 0;
    };
    int walked = QUORVEL_OK;
    {
        WalkSettings<double> settings{kPreciseTurn, kPreciseOrientation, 1e-12};
        FacetWalk<PreciseFace> walk(*this, settings, [&] {
            firstFacetSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        });
        walked = walk.Run();
    }
    progress = userProgress;
    progressInterval = userInterval;
    if (compactFacets) hashTable.ReleaseMarks();
    if (overBound) walked = QUORVEL_NUMERICAL_BREAKDOWN;
    if (walked != QUORVEL_OK) return finish(walked);
    if (d == 1) {
        AddLowerEnd();
        CalculateAllVertices();
        return finish(QUORVEL_OK_ROBUST);
    }

    // Each perturbed facet snapped to the original points: its exact normal
    // from the original points of its ties, as the data's decimals (none
    // when they span fewer than d - 1 dimensions: a sliver of no volume),
    // its vertices from its rearrangements with the original points, in
    // centred units. Pieces with one exact normal make one facet; its
    // corners are those of the union of their vertices, and its unit normal
    // is the exact one's.
    int decimalExponent = 0;
    const std::vector<exact::Row> integerPoints = exact::IntegerPoints(points, dimension, &decimalExponent);
    const std::vector<long long> integerInSixtyFourBits = exact::PointsInSixtyFourBits(integerPoints);
    // In space the candidates are kept exactly, and each facet's corners are
    // the exact polygon of its candidates: rounding would drop a corner
    // where two facets meet at a very small angle, or merge two corners of a
    // very short edge. Each hyperplane keeps only the corners of the
    // candidates merged into it so far. In the plane the corners come from
    // the exact order at the output, and no candidate is needed; above
    // space the candidates are kept per hyperplane, in double.
    const bool exactCorners = d == 3;
    std::optional<exact::SpaceCorners> spaceCorners;
    if (exactCorners) spaceCorners.emplace(integerPoints, decimalExponent, weights, weightedPositions);
    constexpr std::uint32_t kNoHyperplane = 0xFFFFFFFFu;
    std::optional<Hyperplanes> hyperplanes(std::in_place, d);
    std::vector<std::uint32_t> pieceOf(FacetCount(), kNoHyperplane);
    // Whether each piece is the last of its hyperplane: above the plane a
    // facet is written once its last piece is merged, so that only the
    // hyperplanes met and not yet finished hold candidates (a few fronts of
    // the walk), not all.
    std::vector<std::size_t> lastPiece;
    std::vector<bool> closes;
    std::unordered_map<std::uint32_t, std::vector<double>> candidates;
    std::vector<bool> emitted;
    bool tooLarge = false;
    bool offFacet = false;
    // Asked every few thousand pieces: the candidates and facets of a large
    // region grow here, after the walk.
    bool outOfMemory = false;
    auto MemoryRunsOut = [&](std::size_t piece) {
        if (piece % 4096 == 0 && memoryExhausted && memoryExhausted()) outOfMemory = true;
        return outOfMemory;
    };

    // The facets, each with the order of the points exactly along its
    // normal, the maximal runs of exactly equal projection as its tie
    // groups, its constant from the support function and its corners as
    // vertices. A hyperplane whose level points do not span it meets the
    // region in a lower face only, and is no facet.
    std::vector<Facet> plain;
    FacetStore store;
    OrderLog orders;
    std::vector<int> sorted;
    const std::vector<double> integerInDouble = exact::PointsInDouble(integerPoints);
    const long long largestInteger = exact::LargestMagnitude(integerInSixtyFourBits);
    std::vector<int> groupStarts;
    std::vector<int> groupSizes;
    Closure closure(d);
    std::vector<double> u;
    std::vector<double> facetCorners;
    // The region's points are the weighted sums divided by the weights' sum,
    // as the double-precision walk takes them: single-precision weights of
    // many points can miss a sum of 1 by more than the certificate allows.
    double weightSum = 0.0;
    for (int p : weightedPositions) weightSum += weights[p];
    const double scaleOfSums = weightSum > 0.0 ? preciseScale / weightSum : preciseScale;
    // The two ends of a plane edge, exactly: the order along its exact
    // normal with each tie group sorted along the edge one way and the
    // other (the region's points just before and after the edge's normal),
    // summed in double over the centred points.
    std::vector<int> arranged;
    std::vector<std::uint64_t> endKeys;  // the arrangement key of each end
    std::vector<std::size_t> cornerIndices;
    auto PlaneCorners = [&](const exact::Row& normal, const std::vector<int>& along, const std::vector<int>& starts,
                            const std::vector<int>& sizes, std::vector<double>& ends) {
        const exact::Row edge{-normal[1], normal[0]};
        const exact::ExactProjection onEdge(integerPoints, integerInSixtyFourBits, edge);
        ends.clear();
        endKeys.clear();
        for (int direction : {-1, 1}) {
            arranged = along;
            for (std::size_t g = 0; g < starts.size(); ++g) {
                exact::StableSortRun(arranged.begin() + starts[g], arranged.begin() + starts[g] + sizes[g],
                                     [&](int a, int b) { return direction * onEdge.Compare(a, b) < 0; });
            }
            double end[2] = {0.0, 0.0};
            for (int q : weightedPositions) {
                const double* x = centredCoordinates.data() + static_cast<std::size_t>(arranged[q]) * 2;
                end[0] += static_cast<double>(weights[q]) * x[0];
                end[1] += static_cast<double>(weights[q]) * x[1];
            }
            ends.insert(ends.end(), end, end + 2);
            endKeys.push_back(ArrangementKey(arranged));
        }
    };
    // Writes the facet of hyperplane h, if it is one, from the order `start`
    // of one of its pieces; for d >= 4 with the corners and volume found.
    auto Emit = [&](std::uint32_t h, const exact::Row& exactNormal, const std::vector<int>& start,
                    std::vector<double>& found, double volume) {
        u = UnitNormal(exactNormal);
        if (sorted.size() != static_cast<std::size_t>(n)) sorted = start;
        exact::SortExactly(integerPoints, integerInDouble, integerInSixtyFourBits, exactNormal, sorted, groupStarts,
                           groupSizes, largestInteger);
        if (exact::GroupRank(integerPoints, sorted, groupStarts, groupSizes, weights, d) != d - 1) return;
        // The support function along u: the weighted projections of the
        // points at the weighted positions.
        double level = 0.0;
        for (int q : weightedPositions) {
            const double* x = centredCoordinates.data() + static_cast<std::size_t>(sorted[q]) * du;
            double projection = 0.0;
            for (std::size_t k = 0; k < du; ++k) projection += u[k] * x[k];
            level += static_cast<double>(weights[q]) * projection;
        }
        if (d == 2) PlaneCorners(exactNormal, sorted, groupStarts, groupSizes, facetCorners);
        if (d >= 4) facetCorners.swap(found);
        if (exactCorners) {
            // The candidates kept lie exactly on the hyperplane through the
            // support point, or the facet was snapped wrongly.
            bool offPlane = false;
            const bool polygon = spaceCorners->Polygon(h, exactNormal, sorted, cornerIndices, offPlane);
            if (offPlane) offFacet = true;
            if (!polygon) return;
            // In centred units for the closing check.
            facetCorners.clear();
            double x[3];
            for (std::size_t v : cornerIndices) {
                spaceCorners->InDouble(h, v, x);
                for (std::size_t k = 0; k < 3; ++k) facetCorners.push_back((x[k] - preciseMean[k]) / scaleOfSums);
            }
        }
        const std::size_t count = facetCorners.size() / du;
        for (std::size_t v = 0; v < count && !exactCorners; ++v) {
            double s = 0.0;
            for (std::size_t k = 0; k < du; ++k) s += u[k] * facetCorners[v * du + k];
            if (!(std::fabs(s - level) <= vertexTolerance)) offFacet = true;
        }
        Facet out{kFace()};
        out.dimension = d;
        out.removedDofCount = d - 1;
        out.normal = Vector(d);
        double meanDot = 0.0;
        for (std::size_t k = 0; k < du; ++k) {
            out.normal.coordinates[k] = static_cast<float>(u[k]);
            meanDot += u[k] * preciseMean[k];
        }
        out.absoluteMember = static_cast<float>(-(meanDot + scaleOfSums * level));
        // The tie groups, less those of copies of one point only: their
        // rearrangements move nothing, and a cloud with every point listed
        // twice would give each facet a group for every point.
        for (std::size_t g = 0; g < groupStarts.size(); ++g) {
            const int first = groupStarts[g];
            const std::vector<float>& x = points[static_cast<std::size_t>(sorted[first])].coordinates;
            bool copies = true;
            for (int q = first + 1; q < first + groupSizes[g] && copies; ++q)
                copies = points[static_cast<std::size_t>(sorted[q])].coordinates == x;
            if (copies) continue;
            out.groupStarts.push_back(first);
            out.groupSizes.push_back(groupSizes[g]);
        }
        out.order = sorted;
        for (std::size_t v = 0; v < count; ++v) {
            ExtremePoint corner(d, std::vector<float>(du));
            if (exactCorners) {
                spaceCorners->Rounded(h, cornerIndices[v], corner.coordinates.data());
                corner.key = spaceCorners->Key(h, cornerIndices[v]);
            } else {
                for (std::size_t k = 0; k < du; ++k) {
                    corner.coordinates[k] = static_cast<float>(preciseMean[k] + scaleOfSums * facetCorners[v * du + k]);
                }
            }
            // The plane's corners come from double sums in different orders,
            // which may round to neighbouring floats: their keys tell copies.
            if (d == 2 && v < endKeys.size()) corner.key = endKeys[v];
            out.vertices.push_back(std::move(corner));
        }
        out.polygonal = d == 3 && count > 3;
        out.visited = true;
        closure.Add(u.data(), facetCorners, volume);
        if (compactFacets) {
            orders.Append(out.order);
            store.Append(out);
        } else {
            plain.push_back(std::move(out));
        }
    };

    // The pieces are merged into facets in two passes, each reporting the
    // pieces done and cancelled through phasePoll.
    const int merging = static_cast<int>(quorvel::RegionPhase::kTiedMerge);
    // The hyperplane of each piece; in the plane each facet is written at
    // its first piece, whose order gives its exact order and corners.
    {
        const PollScope pass(*this, merging);
        std::vector<double> orientation(du);
        exact::Row normal;
        ForEachFacetWithOrder([&](std::size_t i, Facet& f) {
            if (MemoryRunsOut(i)) return false;
            for (std::size_t k = 0; k < du; ++k) orientation[k] = f.normal.coordinates[k];
            if (!SnappedNormal(integerPoints, integerInSixtyFourBits, f.order, f.groupStarts, f.groupSizes, orientation,
                               d, normal))
                return true;
            if (std::any_of(f.groupSizes.begin(), f.groupSizes.end(), [](int size) { return size > kLargestGroup; })) {
                tooLarge = true;
                return false;
            }
            const std::uint32_t h = hyperplanes->IndexOf(normal);
            pieceOf[i] = h;
            if (d == 2) {
                if (emitted.size() <= h) emitted.resize(h + 1, false);
                if (!emitted[h]) Emit(h, normal, f.order, facetCorners, 0.0);
                emitted[h] = true;
                return true;
            }
            if (lastPiece.size() <= h) lastPiece.resize(h + 1);
            lastPiece[h] = i;
            return true;
        });
    }
    if (cancelled) return finish(QUORVEL_CANCELLED);
    if (outOfMemory) return finish(QUORVEL_OUT_OF_MEMORY);
    if (tooLarge) return finish(QUORVEL_TOO_MANY_TIES);
    // Above the plane each piece's normal is found again as it is merged:
    // the table of normals is no longer needed.
    hyperplanes.reset();
    if (d >= 3) {
        closes.assign(pieceOf.size(), false);
        for (std::size_t i : lastPiece) closes[i] = true;
    }
    lastPiece = std::vector<std::size_t>();

    // Above the plane, the candidates of each piece merged into its
    // hyperplane, whose facet is written at its last piece.
    if (d >= 3) {
        const PollScope pass(*this, merging);
        std::vector<double> base(du);
        std::vector<double> orientation(du);
        std::vector<double> found;
        exact::Row normal;
        std::vector<int> pieceOrder;
        std::vector<int> pieceStarts;
        HullMessages hullMessages;
        const double* c = centredCoordinates.data();
        // In space a hyperplane's corners come from its whole face at its
        // first piece where that has few arrangements (copies of a point
        // kept together): its other pieces then add nothing.
        enum : std::uint8_t { kUnmet, kByPieces, kWhole };
        std::vector<std::uint8_t> faceRoute;
        const std::vector<int> firstCopy = exactCorners ? FirstCopies(points) : std::vector<int>();
        std::vector<int> faceOrder;
        std::vector<int> faceStarts;
        std::vector<int> faceSizes;
        // The candidates of every arrangement of the face exactly along
        // `normal`, from the order `start`, merged into h; false, with
        // nothing merged, when they are too many. Where most faces have too
        // many (lattices), the rest are not tried.
        std::size_t wholeTried = 0;
        std::size_t wholeTaken = 0;
        auto WholeFace = [&](std::uint32_t h, const std::vector<int>& start) {
            if (wholeTried >= 64 && wholeTaken * 4 < wholeTried) return false;
            ++wholeTried;
            faceOrder = start;
            exact::SortExactly(integerPoints, integerInDouble, integerInSixtyFourBits, normal, faceOrder, faceStarts,
                               faceSizes, largestInteger);
            spaceCorners->Start(faceOrder);
            const bool listed = ForEachCopyArrangement(
                faceOrder, faceStarts, faceSizes, firstCopy, tiedFaceArrangements,
                [&](const std::vector<int>& arranged) { spaceCorners->Add(faceOrder, arranged, faceStarts, faceSizes); });
            if (!listed) return false;
            if (!spaceCorners->Merge(h, normal)) offFacet = true;
            ++wholeTaken;
            return true;
        };
        ForEachFacetWithOrder([&](std::size_t i, Facet& f) {
            if (MemoryRunsOut(i)) return false;
            const std::uint32_t h = pieceOf[i];
            if (h == kNoHyperplane) return true;
            if (exactCorners && faceRoute.size() <= h) faceRoute.resize(h + 1, kUnmet);
            if (exactCorners && faceRoute[h] == kWhole && !closes[i]) return true;
            for (std::size_t k = 0; k < du; ++k) orientation[k] = f.normal.coordinates[k];
            SnappedNormal(integerPoints, integerInSixtyFourBits, f.order, f.groupStarts, f.groupSizes, orientation, d,
                          normal);
            if (exactCorners && faceRoute[h] == kUnmet) faceRoute[h] = WholeFace(h, f.order) ? kWhole : kByPieces;
            if (exactCorners && faceRoute[h] == kWhole) {
                if (offFacet) return false;
                if (!closes[i]) return true;
                Emit(h, normal, f.order, found, 0.0);
                spaceCorners->Release(h);
                return !offFacet;
            }
            // The piece's order exactly along its hyperplane's normal: its
            // candidates then lie on the hyperplane.
            const exact::ExactProjection along(integerPoints, integerInSixtyFourBits, normal, largestInteger);
            const bool sorted = SortedAlong(along, f.order);
            if (!sorted) {
                pieceOrder = f.order;
                pieceStarts = f.groupStarts;
                SortPieceExactly(along, pieceOrder, pieceStarts);
            }
            const std::vector<int>& order = sorted ? f.order : pieceOrder;
            const std::vector<int>& starts = sorted ? f.groupStarts : pieceStarts;
            if (exactCorners) {
                spaceCorners->Start(order);
            } else {
                std::fill(base.begin(), base.end(), 0.0);
                for (int p : weightedPositions) {
                    const double* x = c + static_cast<std::size_t>(order[p]) * du;
                    for (std::size_t k = 0; k < du; ++k) base[k] += static_cast<double>(weights[p]) * x[k];
                }
            }
            const bool listed = ForEachArrangement(
                order, starts, f.groupSizes, weights, kLargestGroup, [&](const std::vector<int>& arranged) {
                    if (exactCorners) {
                        spaceCorners->Add(order, arranged, starts, f.groupSizes);
                        return;
                    }
                    std::vector<double>& into = candidates[h];
                    const std::size_t at = into.size();
                    into.insert(into.end(), base.begin(), base.end());
                    for (std::size_t g = 0; g < starts.size(); ++g) {
                        for (int q = starts[g]; q < starts[g] + f.groupSizes[g]; ++q) {
                            if (arranged[q] == order[q]) continue;
                            const double w = weights[q];
                            const double* now = c + static_cast<std::size_t>(arranged[q]) * du;
                            const double* was = c + static_cast<std::size_t>(order[q]) * du;
                            for (std::size_t k = 0; k < du; ++k) into[at + k] += w * (now[k] - was[k]);
                        }
                    }
                });
            if (!listed) {
                tooLarge = true;
                return false;
            }
            // Every candidate lies exactly on the hyperplane, or the facet
            // was snapped wrongly.
            if (exactCorners && !spaceCorners->Merge(h, normal)) {
                offFacet = true;
                return false;
            }
            if (!closes[i]) return true;
            if (exactCorners) {
                Emit(h, normal, f.order, found, 0.0);
                spaceCorners->Release(h);
            } else {
                double volume = 0.0;
                const bool alive =
                    FacetCorners(d, UnitNormal(normal), candidates[h], tieTolerance, found, volume, hullMessages);
                candidates.erase(h);
                if (alive) Emit(h, normal, f.order, found, volume);
            }
            return !offFacet;
        });
    }
    if (cancelled) return finish(QUORVEL_CANCELLED);
    if (outOfMemory) return finish(QUORVEL_OUT_OF_MEMORY);
    if (tooLarge) return finish(QUORVEL_TOO_MANY_TIES);
    spaceCorners.reset();
    if (offFacet || !closure.Closed(1e-5)) return finish(QUORVEL_NUMERICAL_BREAKDOWN);

    ClearFacets();
    if (compactFacets) {
        finishedFacets = std::move(store);
        finishedOrders = std::move(orders);
    } else {
        facets = std::move(plain);
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return finish(QUORVEL_OK_ROBUST);
}
