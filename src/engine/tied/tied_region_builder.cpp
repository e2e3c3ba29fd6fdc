#include "engine/tied/tied_region_builder.h"

#include <algorithm>
#include <cmath>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include "engine/checks/certificate.h"
#include "engine/checks/data_checks.h"
#include "engine/numerics/facet_corners.h"
#include "engine/setup/copies.h"
#include "engine/setup/process_ag.h"
#include "engine/tied/copy_arrangements.h"
#include "engine/tied/tied_arrangements.h"
#include "engine/tied/tied_perturbation.h"
#include "engine/tied/tied_snap.h"
#include "engine/tied/tied_thresholds.h"
#include "engine/walk/facet_walk.h"
#include "quorvel/region.h"

namespace {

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

TiedRegionBuilder::TiedRegionBuilder(ProcessAg& engine, std::chrono::steady_clock::time_point started)
    : engine_(engine),
      started_(started),
      d_(engine.dimension),
      n_(engine.pointCount),
      du_(static_cast<std::size_t>(std::max(engine.dimension, 0))),
      closure_(engine.dimension) {}

int TiedRegionBuilder::PrepareCoordinates(double perturbation, std::uint64_t pattern) {
    ProcessAg& e = engine_;
    if (n_ < 1 || d_ < 1) return QUORVEL_BAD_SIZE;
    e.SortPoints();
    const int screened = ScreenInput(e);
    if (screened != QUORVEL_OK) return screened;
    e.RecordWeightedPositions();
    // Marks an earlier walk left would stop this one.
    e.hashTable.ClearMarks();

    e.PrepareCentredCoordinates();
    // The points as recorded: their shortest decimals, centred and scaled
    // like the single-precision coordinates, so that the ties the facets
    // are snapped to hold to double rounding in the vertices too.
    const std::vector<double> decimals = exact::DecimalCoordinates(e.points, d_);
    for (std::size_t i = 0; i < decimals.size(); ++i) {
        e.centredCoordinates[i] = (decimals[i] - e.preciseMean[i % du_]) / e.preciseScale;
    }
    e.preciseSums = true;
    // The walk sees each coordinate scaled to a range of 1, then offset: a
    // coordinate of far smaller range than the others (a ratio against an
    // area) would otherwise be offset by a large part of its range. Scaling
    // a coordinate keeps every order and tie of the walk; the facets are
    // snapped to the points as they are.
    std::vector<double> scaled = e.centredCoordinates;
    for (std::size_t k = 0; k < du_; ++k) {
        double low = INFINITY;
        double high = -INFINITY;
        for (std::size_t i = k; i < scaled.size(); i += du_) {
            low = std::min(low, scaled[i]);
            high = std::max(high, scaled[i]);
        }
        const double range = high - low;
        if (!(range > 0.0)) continue;
        for (std::size_t i = k; i < scaled.size(); i += du_) scaled[i] /= range;
    }
    e.walkCoordinates = PerturbedCoordinates(scaled, d_, perturbation, pattern);
    return QUORVEL_OK;
}

int TiedRegionBuilder::WalkPerturbed() {
    ProcessAg& e = engine_;
    // The perturbed points are in general position: the double-precision
    // walk lists their facets, up to the bound of any region's.
    const double bound = FacetBound(e);
    bool overBound = false;
    const auto userProgress = e.progress;
    const std::size_t userInterval = e.progressInterval;
    if (!userProgress) e.progressInterval = 1024;
    e.progress = [&](std::size_t count) {
        if (static_cast<double>(count) > bound) {
            overBound = true;
            return 1;
        }
        return userProgress ? userProgress(count) : 0;
    };
    int walked = QUORVEL_OK;
    {
        WalkSettings<double> settings{kPreciseTurn, kPreciseOrientation, kTiedWalkTolerance};
        FacetWalk<PreciseFace> walk(e, settings, [&] {
            e.firstFacetSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        });
        walked = walk.Run();
    }
    e.progress = userProgress;
    e.progressInterval = userInterval;
    if (e.compactFacets) e.hashTable.ReleaseMarks();
    if (overBound) walked = QUORVEL_NUMERICAL_BREAKDOWN;
    if (walked != QUORVEL_OK) return walked;
    if (d_ == 1) {
        e.AddLowerEnd();
        e.CalculateAllVertices();
        return QUORVEL_OK_ROBUST;
    }
    return QUORVEL_OK;
}

bool TiedRegionBuilder::MemoryRunsOut(std::size_t piece) {
    if (piece % 4096 == 0 && engine_.memoryExhausted && engine_.memoryExhausted()) outOfMemory_ = true;
    return outOfMemory_;
}

int TiedRegionBuilder::AssignHyperplanes() {
    ProcessAg& e = engine_;
    // Each piece snapped to the original points: its exact normal from the
    // original points of its ties, as the data's decimals (none when they
    // span fewer than d - 1 dimensions: a sliver of no volume), its vertices
    // from its rearrangements with the original points, in centred units.
    // Pieces with one exact normal make one facet; its corners are those of
    // the union of their vertices, and its unit normal is the exact one's.
    integerPoints_ = exact::IntegerPoints(e.points, d_, &decimalExponent_);
    integerInSixtyFourBits_ = exact::PointsInSixtyFourBits(integerPoints_);
    // In space the candidates are kept exactly, and each facet's corners are
    // the exact polygon of its candidates: rounding would drop a corner
    // where two facets meet at a very small angle, or merge two corners of a
    // very short edge. Each hyperplane keeps only the corners of the
    // candidates merged into it so far. In the plane the corners come from
    // the exact order at the output, and no candidate is needed; above
    // space the candidates are kept per hyperplane, in double.
    exactCorners_ = d_ == 3;
    if (exactCorners_) spaceCorners_.emplace(integerPoints_, decimalExponent_, e.weights, e.weightedPositions);
    hyperplanes_.emplace(d_);
    pieceOf_.assign(e.FacetCount(), kNoHyperplane);
    // Each facet has the order of the points exactly along its normal, the
    // maximal runs of exactly equal projection as its tie groups, its
    // constant from the support function and its corners as vertices.
    integerInDouble_ = exact::PointsInDouble(integerPoints_);
    largestInteger_ = exact::LargestMagnitude(integerInSixtyFourBits_);
    // Single-precision weights of many points can miss a sum of 1 by more
    // than the certificate allows: the sums are divided by theirs.
    double weightSum = 0.0;
    for (int p : e.weightedPositions) weightSum += e.weights[p];
    scaleOfSums_ = weightSum > 0.0 ? e.preciseScale / weightSum : e.preciseScale;

    // The pieces are merged into facets in two passes, each reporting the
    // pieces done and cancelled through phasePoll.
    {
        const ProcessAg::PollScope pass(e, static_cast<int>(quorvel::RegionPhase::kTiedMerge));
        std::vector<double> orientation(du_);
        exact::Row normal;
        e.ForEachFacetWithOrder([&](std::size_t i, Facet& f) {
            if (MemoryRunsOut(i)) return false;
            for (std::size_t k = 0; k < du_; ++k) orientation[k] = f.normal.coordinates[k];
            if (!SnappedNormal(integerPoints_, integerInSixtyFourBits_, f.order, f.groupStarts, f.groupSizes,
                               orientation, d_, normal))
                return true;
            if (std::any_of(f.groupSizes.begin(), f.groupSizes.end(),
                            [](int size) { return size > kTiedLargestGroup; })) {
                tooLarge_ = true;
                return false;
            }
            const std::uint32_t h = hyperplanes_->IndexOf(normal);
            pieceOf_[i] = h;
            if (d_ == 2) {
                if (emitted_.size() <= h) emitted_.resize(h + 1, false);
                if (!emitted_[h]) Emit(h, normal, f.order, facetCorners_, 0.0);
                emitted_[h] = true;
                return true;
            }
            if (lastPiece_.size() <= h) lastPiece_.resize(h + 1);
            lastPiece_[h] = i;
            return true;
        });
    }
    if (e.cancelled) return QUORVEL_CANCELLED;
    if (outOfMemory_) return QUORVEL_OUT_OF_MEMORY;
    if (tooLarge_) return QUORVEL_TOO_MANY_TIES;
    // Above the plane each piece's normal is found again as it is merged:
    // the table of normals is no longer needed.
    hyperplanes_.reset();
    if (d_ >= 3) {
        closes_.assign(pieceOf_.size(), false);
        for (std::size_t i : lastPiece_) closes_[i] = true;
    }
    lastPiece_ = std::vector<std::size_t>();
    return QUORVEL_OK;
}

int TiedRegionBuilder::MergeAndEmit() {
    ProcessAg& e = engine_;
    if (d_ >= 3) {
        const ProcessAg::PollScope pass(e, static_cast<int>(quorvel::RegionPhase::kTiedMerge));
        base_.resize(du_);
        orientation_.resize(du_);
        HullMessages hullMessages;
        if (exactCorners_) firstCopy_ = FirstCopies(e.points);
        e.ForEachFacetWithOrder([&](std::size_t i, Facet& f) { return MergePiece(i, f, hullMessages); });
    }
    if (e.cancelled) return QUORVEL_CANCELLED;
    if (outOfMemory_) return QUORVEL_OUT_OF_MEMORY;
    if (tooLarge_) return QUORVEL_TOO_MANY_TIES;
    spaceCorners_.reset();
    if (offFacet_ || !closure_.Closed(kTiedClosure)) return QUORVEL_NUMERICAL_BREAKDOWN;
    return QUORVEL_OK;
}

bool TiedRegionBuilder::MergePiece(std::size_t i, Facet& f, HullMessages& messages) {
    const ProcessAg& e = engine_;
    if (MemoryRunsOut(i)) return false;
    const std::uint32_t h = pieceOf_[i];
    if (h == kNoHyperplane) return true;
    if (exactCorners_ && faceRoute_.size() <= h) faceRoute_.resize(h + 1, kUnmet);
    if (exactCorners_ && faceRoute_[h] == kWhole && !closes_[i]) return true;
    for (std::size_t k = 0; k < du_; ++k) orientation_[k] = f.normal.coordinates[k];
    SnappedNormal(integerPoints_, integerInSixtyFourBits_, f.order, f.groupStarts, f.groupSizes, orientation_, d_,
                  normal_);
    if (exactCorners_ && faceRoute_[h] == kUnmet) faceRoute_[h] = WholeFace(h, f.order) ? kWhole : kByPieces;
    if (exactCorners_ && faceRoute_[h] == kWhole) {
        if (offFacet_) return false;
        if (!closes_[i]) return true;
        Emit(h, normal_, f.order, found_, 0.0);
        spaceCorners_->Release(h);
        return !offFacet_;
    }
    // The piece's order exactly along its hyperplane's normal: its
    // candidates then lie on the hyperplane.
    const exact::ExactProjection along(integerPoints_, integerInSixtyFourBits_, normal_, largestInteger_);
    const bool sorted = SortedAlong(along, f.order);
    if (!sorted) {
        pieceOrder_ = f.order;
        pieceStarts_ = f.groupStarts;
        SortPieceExactly(along, pieceOrder_, pieceStarts_);
    }
    const std::vector<int>& order = sorted ? f.order : pieceOrder_;
    const std::vector<int>& starts = sorted ? f.groupStarts : pieceStarts_;
    const double* c = e.centredCoordinates.data();
    if (exactCorners_) {
        spaceCorners_->Start(order);
    } else {
        std::fill(base_.begin(), base_.end(), 0.0);
        for (int p : e.weightedPositions) {
            const double* x = c + static_cast<std::size_t>(order[p]) * du_;
            for (std::size_t k = 0; k < du_; ++k) base_[k] += static_cast<double>(e.weights[p]) * x[k];
        }
    }
    const bool listed = ForEachArrangement(
        order, starts, f.groupSizes, e.weights, kTiedLargestGroup, [&](const std::vector<int>& arranged) {
            if (exactCorners_) {
                spaceCorners_->Add(order, arranged, starts, f.groupSizes);
                return;
            }
            std::vector<double>& into = candidates_[h];
            const std::size_t at = into.size();
            into.insert(into.end(), base_.begin(), base_.end());
            for (std::size_t g = 0; g < starts.size(); ++g) {
                for (int q = starts[g]; q < starts[g] + f.groupSizes[g]; ++q) {
                    if (arranged[q] == order[q]) continue;
                    const double w = e.weights[q];
                    const double* now = c + static_cast<std::size_t>(arranged[q]) * du_;
                    const double* was = c + static_cast<std::size_t>(order[q]) * du_;
                    for (std::size_t k = 0; k < du_; ++k) into[at + k] += w * (now[k] - was[k]);
                }
            }
        });
    if (!listed) {
        tooLarge_ = true;
        return false;
    }
    // Every candidate lies exactly on the hyperplane, or the facet was
    // snapped wrongly.
    if (exactCorners_ && !spaceCorners_->Merge(h, normal_)) {
        offFacet_ = true;
        return false;
    }
    if (!closes_[i]) return true;
    if (exactCorners_) {
        Emit(h, normal_, f.order, found_, 0.0);
        spaceCorners_->Release(h);
    } else {
        double volume = 0.0;
        const bool alive =
            FacetCorners(d_, UnitNormal(normal_), candidates_[h], kTiedTieTolerance, found_, volume, messages);
        candidates_.erase(h);
        if (alive) Emit(h, normal_, f.order, found_, volume);
    }
    return !offFacet_;
}

bool TiedRegionBuilder::WholeFace(std::uint32_t h, const std::vector<int>& start) {
    if (wholeTried_ >= 64 && wholeTaken_ * 4 < wholeTried_) return false;
    ++wholeTried_;
    faceOrder_ = start;
    exact::SortExactly(integerPoints_, integerInDouble_, integerInSixtyFourBits_, normal_, faceOrder_, faceStarts_,
                       faceSizes_, largestInteger_);
    spaceCorners_->Start(faceOrder_);
    const bool listed = ForEachCopyArrangement(
        faceOrder_, faceStarts_, faceSizes_, firstCopy_, engine_.tiedFaceArrangements,
        [&](const std::vector<int>& arranged) { spaceCorners_->Add(faceOrder_, arranged, faceStarts_, faceSizes_); });
    if (!listed) return false;
    if (!spaceCorners_->Merge(h, normal_)) offFacet_ = true;
    ++wholeTaken_;
    return true;
}

void TiedRegionBuilder::PlaneCorners(const exact::Row& normal, const std::vector<int>& along,
                                     const std::vector<int>& starts, const std::vector<int>& sizes,
                                     std::vector<double>& ends) {
    const ProcessAg& e = engine_;
    const exact::Row edge{-normal[1], normal[0]};
    const exact::ExactProjection onEdge(integerPoints_, integerInSixtyFourBits_, edge);
    ends.clear();
    endKeys_.clear();
    for (int direction : {-1, 1}) {
        arranged_ = along;
        for (std::size_t g = 0; g < starts.size(); ++g) {
            exact::StableSortRun(arranged_.begin() + starts[g], arranged_.begin() + starts[g] + sizes[g],
                                 [&](int a, int b) { return direction * onEdge.Compare(a, b) < 0; });
        }
        double end[2] = {0.0, 0.0};
        for (int q : e.weightedPositions) {
            const double* x = e.centredCoordinates.data() + static_cast<std::size_t>(arranged_[q]) * 2;
            end[0] += static_cast<double>(e.weights[q]) * x[0];
            end[1] += static_cast<double>(e.weights[q]) * x[1];
        }
        ends.insert(ends.end(), end, end + 2);
        endKeys_.push_back(e.ArrangementKey(arranged_));
    }
}

void TiedRegionBuilder::Emit(std::uint32_t h, const exact::Row& exactNormal, const std::vector<int>& start,
                             std::vector<double>& found, double volume) {
    const ProcessAg& e = engine_;
    // A hyperplane whose level points do not span it meets the region in a
    // lower face only, and is no facet.
    u_ = UnitNormal(exactNormal);
    if (sorted_.size() != static_cast<std::size_t>(n_)) sorted_ = start;
    exact::SortExactly(integerPoints_, integerInDouble_, integerInSixtyFourBits_, exactNormal, sorted_, groupStarts_,
                       groupSizes_, largestInteger_);
    if (exact::GroupRank(integerPoints_, sorted_, groupStarts_, groupSizes_, e.weights, d_) != d_ - 1) return;
    // The support function along u: the weighted projections of the points
    // at the weighted positions.
    double level = 0.0;
    for (int q : e.weightedPositions) {
        const double* x = e.centredCoordinates.data() + static_cast<std::size_t>(sorted_[q]) * du_;
        double projection = 0.0;
        for (std::size_t k = 0; k < du_; ++k) projection += u_[k] * x[k];
        level += static_cast<double>(e.weights[q]) * projection;
    }
    if (d_ == 2) PlaneCorners(exactNormal, sorted_, groupStarts_, groupSizes_, facetCorners_);
    if (d_ >= 4) facetCorners_.swap(found);
    if (exactCorners_) {
        // The candidates kept lie exactly on the hyperplane through the
        // support point, or the facet was snapped wrongly.
        bool offPlane = false;
        const bool polygon = spaceCorners_->Polygon(h, exactNormal, sorted_, cornerIndices_, offPlane);
        if (offPlane) offFacet_ = true;
        if (!polygon) return;
        // In centred units for the closing check.
        facetCorners_.clear();
        double x[3];
        for (std::size_t v : cornerIndices_) {
            spaceCorners_->InDouble(h, v, x);
            for (std::size_t k = 0; k < 3; ++k) facetCorners_.push_back((x[k] - e.preciseMean[k]) / scaleOfSums_);
        }
    }
    const std::size_t count = facetCorners_.size() / du_;
    for (std::size_t v = 0; v < count && !exactCorners_; ++v) {
        double s = 0.0;
        for (std::size_t k = 0; k < du_; ++k) s += u_[k] * facetCorners_[v * du_ + k];
        if (!(std::fabs(s - level) <= kTiedVertexTolerance)) offFacet_ = true;
    }
    Facet out{kFace()};
    out.dimension = d_;
    out.removedDofCount = d_ - 1;
    out.normal = Vector(d_);
    double meanDot = 0.0;
    for (std::size_t k = 0; k < du_; ++k) {
        out.normal.coordinates[k] = static_cast<float>(u_[k]);
        meanDot += u_[k] * e.preciseMean[k];
    }
    out.absoluteMember = static_cast<float>(-(meanDot + scaleOfSums_ * level));
    // The tie groups, less those of copies of one point only: their
    // rearrangements move nothing, and a cloud with every point listed
    // twice would give each facet a group for every point.
    for (std::size_t g = 0; g < groupStarts_.size(); ++g) {
        const int first = groupStarts_[g];
        const std::vector<float>& x = e.points[static_cast<std::size_t>(sorted_[first])].coordinates;
        bool copies = true;
        for (int q = first + 1; q < first + groupSizes_[g] && copies; ++q)
            copies = e.points[static_cast<std::size_t>(sorted_[q])].coordinates == x;
        if (copies) continue;
        out.groupStarts.push_back(first);
        out.groupSizes.push_back(groupSizes_[g]);
    }
    out.order = sorted_;
    for (std::size_t v = 0; v < count; ++v) {
        ExtremePoint corner(d_, std::vector<float>(du_));
        if (exactCorners_) {
            spaceCorners_->Rounded(h, cornerIndices_[v], corner.coordinates.data());
            corner.key = spaceCorners_->Key(h, cornerIndices_[v]);
        } else {
            for (std::size_t k = 0; k < du_; ++k) {
                corner.coordinates[k] =
                    static_cast<float>(e.preciseMean[k] + scaleOfSums_ * facetCorners_[v * du_ + k]);
            }
        }
        // The plane's corners come from double sums in different orders,
        // which may round to neighbouring floats: their keys tell copies.
        if (d_ == 2 && v < endKeys_.size()) corner.key = endKeys_[v];
        out.vertices.push_back(std::move(corner));
    }
    out.polygonal = d_ == 3 && count > 3;
    out.visited = true;
    closure_.Add(u_.data(), facetCorners_, volume);
    if (e.compactFacets) {
        orders_.Append(out.order);
        store_.Append(out);
    } else {
        plain_.push_back(std::move(out));
    }
}

int TiedRegionBuilder::HandOver() {
    ProcessAg& e = engine_;
    e.ClearFacets();
    if (e.compactFacets) {
        e.finishedFacets = std::move(store_);
        e.finishedOrders = std::move(orders_);
    } else {
        e.facets = std::move(plain_);
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return QUORVEL_OK_ROBUST;
}
