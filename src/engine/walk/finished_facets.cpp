#include <algorithm>
#include <utility>
#include "engine/setup/process_ag.h"
#include "engine/setup/checked_sum.h"
#include "engine/storage/ranges_on_threads.h"
#include "engine/walk/canonical_order.h"

void ProcessAg::StoreFacet(Facet& facet) { StoreFacet(facet, kNoParent, {}); }

void ProcessAg::StorePointAndConstant(Facet& facet, bool preciseConstant, bool precise) {
    Point& p = storedPoint;
    std::vector<double>& x = storedPrecisePoint;
    if (precise) {
        // The point in double once, for its float coordinates (as
        // ExtremePointInto rounds them) and for the constant.
        x.resize(static_cast<std::size_t>(dimension));
        PreciseExtremePoint(facet.order, x.data());
        for (int k = 0; k < dimension; ++k) p.coordinates[k] = static_cast<float>(x[k]);
    } else {
        ExtremePointInto(facet.order, p.coordinates);
    }
    if (preciseConstant) {
        // The constant from the point in double, before it is rounded.
        double dot = 0.0;
        for (int k = 0; k < dimension; ++k) dot += static_cast<double>(facet.normal.coordinates[k]) * x[k];
        facet.absoluteMember = static_cast<float>(-dot);
    } else {
        facet.CalculateAbsoluteMemberH(p);
    }
}

void ProcessAg::StoreFacet(Facet& facet, std::size_t parent, const std::vector<OrderLog::Change>& changes,
                           const FaceIdentity& ridges) {
    facet.visited = true;
    ridgeParity ^= ridges;
    ++ridgeParityCount;
    Point& p = storedPoint;
    p.dimension = dimension;
    p.coordinates.resize(static_cast<std::size_t>(dimension));
    const bool precise =
        preciseSums && centredCoordinates.size() == points.size() * static_cast<std::size_t>(dimension);
    const bool fullNormal = facet.normal.coordinates.size() == static_cast<std::size_t>(dimension);
    // The point and the constant from a sum whose bound settles their
    // floats; where it does not, from the sequential sum.
    const bool settled = precise && fullNormal && CheckedSum::Pays(*this) && storedSum.Start(*this, facet.order) &&
                         storedSum.RoundWithConstant(*this, facet.normal.coordinates.data(), p.coordinates.data(),
                                                     &facet.absoluteMember);
    if (!settled) StorePointAndConstant(facet, precise && fullNormal, precise);
    if (ownVertices.size() == FacetCount() * static_cast<std::size_t>(dimension)) {
        ownVertices.insert(ownVertices.end(), p.coordinates.begin(), p.coordinates.end());
    }
    if (compactFacets) {
        finishedOrders.Append(facet.order, parent, changes);
        finishedFacets.Append(facet);
    } else {
        facets.push_back(std::move(facet));
    }
}

// Takes the facet's point ready-made, so nothing is derived from the order. Both point and the
// facet's normal must hold dimension values, as neither length is checked.
void ProcessAg::StoreFacet(Facet& facet, std::size_t parent, const std::vector<OrderLog::Change>& changes,
                           const FaceIdentity& ridges, const double* point) {
    facet.visited = true;
    ridgeParity ^= ridges;
    ++ridgeParityCount;
    Point& p = storedPoint;
    p.coordinates.resize(static_cast<std::size_t>(dimension));
    for (int k = 0; k < dimension; ++k) p.coordinates[k] = static_cast<float>(point[k]);
    p.dimension = dimension;
    if (ownVertices.size() == FacetCount() * static_cast<std::size_t>(dimension)) {
        ownVertices.insert(ownVertices.end(), p.coordinates.begin(), p.coordinates.end());
    }
    // The constant from the point in double, before it is rounded, as above.
    double dot = 0.0;
    for (int k = 0; k < dimension; ++k) dot += static_cast<double>(facet.normal.coordinates[k]) * point[k];
    facet.absoluteMember = static_cast<float>(-dot);
    if (compactFacets) {
        finishedOrders.Append(facet.order, parent, changes);
        finishedFacets.Append(facet);
    } else {
        facets.push_back(std::move(facet));
    }
}

// The arguments count what is still to come, not the totals. With 10 facets stored, 5 expected and
// dimension 4, normals get room for 60 values. Each group takes two entries in groups.
void ProcessAg::ReserveFacets(std::size_t facets, std::size_t groups) {
    const auto d = static_cast<std::size_t>(dimension);
    const std::size_t total = FacetCount() + facets;
    FacetStore& s = finishedFacets;
    s.normals.reserve(total * d);
    s.constants.reserve(total);
    s.removedDofCounts.reserve(total);
    s.groups.reserve(s.groups.size() + 2 * groups);
    s.groupEnds.reserve(total);
    s.polygonal.reserve(total);
    if (ownVertices.size() == FacetCount() * d) ownVertices.reserve(total * d);
}

// Writes to the compact stores without looking at compactFacets, and passes the log only the
// changes, not facet.order. The constant is not computed here, so the facet must arrive with
// absoluteMember set.
void ProcessAg::StoreWalkedFacet(Facet& facet, std::size_t parent, const OrderLog::Change* changes,
                                 std::size_t changeCount, const FaceIdentity& ridges, const float* point) {
    facet.visited = true;
    ridgeParity ^= ridges;
    ++ridgeParityCount;
    const auto d = static_cast<std::size_t>(dimension);
    if (ownVertices.size() == FacetCount() * d) ownVertices.insert(ownVertices.end(), point, point + d);
    finishedOrders.AppendChanges(static_cast<std::size_t>(pointCount),
                                 parent == kNoParent ? OrderLog::kNoParentIndex : parent, changes, changeCount);
    finishedFacets.Append(facet);
}

// Emptying ownVertices along with the facets brings the two back in step, so points are collected
// again from the next facet on.
void ProcessAg::ClearFacets() {
    facets.clear();
    ridgeParity = FaceIdentity{};
    ridgeParityCount = 0;
    canonicalFacetCount = 0;
    finishedFacets.Clear();
    finishedOrders.Clear();
    ownVertices.clear();
}

// Returns null when i is out of range or when points and facets are out of step, since i * d would
// then not be reliable. The pointer lasts only until ownVertices grows or is cleared.
const float* ProcessAg::OwnVertexOf(std::size_t i) const {
    const auto d = static_cast<std::size_t>(dimension);
    if (i >= FacetCount() || ownVertices.size() != FacetCount() * d) return nullptr;
    return ownVertices.data() + i * d;
}

bool ProcessAg::Cancelled(int phase, std::size_t count) {
    if (!cancelled && phasePoll && phase >= 0 && phasePoll(phase, count) != 0) cancelled = true;
    return cancelled;
}

ProcessAg::PollScope::PollScope(ProcessAg& engine, int phase) : engine_(engine), previous_(engine.pollPhase) {
    engine.pollPhase = phase;
    engine.Cancelled(phase, engine.FacetCount());
}

bool ProcessAg::ForEachFacetWithOrder(const std::function<bool(std::size_t, Facet&)>& given, bool lastVisit) {
    // In a phase that reports, the pass stops once the computation is cancelled.
    const std::function<bool(std::size_t, Facet&)> polled = [&](std::size_t i, Facet& f) {
        if ((i + 1) % kPollInterval == 0 && Cancelled(pollPhase, i + 1)) return false;
        return given(i, f);
    };
    const std::function<bool(std::size_t, Facet&)>& visit = pollPhase >= 0 && phasePoll ? polled : given;
    if (!compactFacets) {
        for (std::size_t i = 0; i < facets.size(); ++i) {
            if (!visit(i, facets[i])) return false;
        }
        return true;
    }
    // One facet value lends its room to each finished facet in turn.
    Facet working{kFace()};
    FacetStore::VertexRewrite rewrite(finishedFacets);
    const auto visitStored = [&](std::size_t i, const std::vector<int>& order) {
        finishedFacets.Load(i, working);
        working.order.assign(order.begin(), order.end());
        const bool goOn = visit(i, working);
        rewrite.Set(i, working);
        RecycleVertices(working);
        return goOn;
    };
    // Orders kept as a walk reached them are made canonical as they come.
    CanonicalScratch scratch;
    const std::vector<int> weightedRanges =
        canonicalFacetCount > 0 ? WeightedGroupRanges(weights, hashTable.weightGroups) : std::vector<int>();
    const OrderLog::Settle settle = [&](std::size_t i, std::vector<int>& order, std::vector<OrderLog::Change>& undo) {
        if (i >= canonicalFacetCount) return;
        const std::size_t first = i == 0 ? 0 : finishedFacets.groupEnds[i - 1];
        MakeCanonicalOrder(order, finishedFacets.groups.data() + 2 * first, finishedFacets.groupEnds[i] - first,
                           weightedRanges, scratch, &undo);
    };
    const bool complete = lastVisit && !keepOrders
                              ? finishedOrders.Consume(visitStored, canonicalFacetCount > 0 ? settle : nullptr)
                              : finishedOrders.Replay(visitStored, canonicalFacetCount > 0 ? settle : nullptr);
    rewrite.Finish();
    return complete;
}

bool ProcessAg::ForEachFacetOnThreads(int threads, const std::function<bool(std::size_t, std::size_t, Facet&)>& visit,
                                      const std::function<bool()>& poll, bool lastVisit) {
    if (!compactFacets || threads <= 1) {
        const bool complete = ForEachFacetWithOrder([&](std::size_t i, Facet& f) { return visit(0, i, f); }, lastVisit);
        return poll() && complete;
    }
    // A facet value for each thread.
    std::vector<Facet> working(static_cast<std::size_t>(threads), Facet{kFace()});
    FacetStore::VertexRewrite rewrite(finishedFacets);
    const std::vector<int> weightedRanges =
        canonicalFacetCount > 0 ? WeightedGroupRanges(weights, hashTable.weightGroups) : std::vector<int>();
    std::vector<CanonicalScratch> scratches(static_cast<std::size_t>(threads));
    const OrderLog::ThreadSettle settle = [&](std::size_t thread, std::size_t i, std::vector<int>& order,
                                              std::vector<OrderLog::Change>& undo) {
        if (i >= canonicalFacetCount) return;
        const std::size_t first = i == 0 ? 0 : finishedFacets.groupEnds[i - 1];
        MakeCanonicalOrder(order, finishedFacets.groups.data() + 2 * first, finishedFacets.groupEnds[i] - first,
                           weightedRanges, scratches[thread], &undo);
    };
    const auto visitStored = [&](std::size_t thread, std::size_t i, const std::vector<int>& order) {
        Facet& f = working[thread];
        finishedFacets.Load(i, f);
        f.order.assign(order.begin(), order.end());
        const bool goOn = visit(thread, i, f);
        rewrite.Set(i, f);
        return goOn;
    };
    const bool complete =
        finishedOrders.ReplayOnThreads(threads, visitStored, poll, canonicalFacetCount > 0 ? settle : nullptr);
    if (lastVisit && !keepOrders) finishedOrders.Clear();
    rewrite.Finish();
    return complete;
}

int ProcessAg::ReplayThreads() const {
    return walkedInParallel && walkThreads > 1 && compactFacets && FacetCount() >= kFewestReplayFacets ? walkThreads
                                                                                                       : 0;
}

// In the compact layout the orders are not replayed from the log, and ClearFacets then drops them;
// a caller needing them must visit the facets first.
std::vector<Facet> ProcessAg::ReleaseFacets() {
    std::vector<Facet> released;
    if (compactFacets) {
        released.reserve(finishedFacets.Size());
        for (std::size_t i = 0; i < finishedFacets.Size(); ++i) {
            released.emplace_back(kFace());
            finishedFacets.Load(i, released.back());
        }
    } else {
        released = std::move(facets);
    }
    ClearFacets();
    return released;
}

void ProcessAg::ExpectVertices(int threads, const std::function<std::size_t(std::size_t, const Facet&)>& count) {
    if (!compactFacets) return;
    std::vector<std::size_t> starts(finishedFacets.Size() + 1, 0);
    RangesOnThreads(finishedFacets.Size(), static_cast<std::size_t>(std::max(threads, 1)),
                    [&](std::size_t begin, std::size_t end, std::size_t part) {
                        Facet working{kFace()};
                        for (std::size_t i = begin; i < end; ++i) {
                            finishedFacets.Load(i, working);
                            starts[finishedFacets.PlaceOf(i) + 1] = count(part, working);
                        }
                        return true;
                    });
    PlanVertices(std::move(starts));
}

void ProcessAg::PlanVertices(std::vector<std::size_t> starts) {
    for (std::size_t p = 0; p < finishedFacets.Size(); ++p) starts[p + 1] += starts[p];
    finishedFacets.plannedStarts = std::move(starts);
}

ExtremePoint& ProcessAg::AddVertex(Facet& facet, std::vector<ExtremePoint>* spares) const {
    std::vector<ExtremePoint>& pool = spares != nullptr ? *spares : spareVertices;
    if (pool.empty()) {
        facet.vertices.emplace_back(dimension, std::vector<float>());
    } else {
        facet.vertices.push_back(std::move(pool.back()));
        pool.pop_back();
    }
    ExtremePoint& v = facet.vertices.back();
    v.dimension = dimension;
    return v;
}

void ProcessAg::RecycleVertices(Facet& facet, std::vector<ExtremePoint>* spares) const {
    // Enough for the largest facet's; more would only hold memory.
    constexpr std::size_t kKept = 4096;
    std::vector<ExtremePoint>& pool = spares != nullptr ? *spares : spareVertices;
    for (ExtremePoint& v : facet.vertices) {
        if (pool.size() >= kKept) break;
        pool.push_back(std::move(v));
    }
    facet.vertices.clear();
}
