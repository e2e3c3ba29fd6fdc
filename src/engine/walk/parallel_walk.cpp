#include "engine/walk/parallel_walk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>
#include <boost/dynamic_bitset.hpp>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include "engine/setup/checked_sum.h"
#include "engine/storage/compact_identity_set.h"
#include "engine/storage/hash_table.h"
#include "engine/storage/identity_set.h"
#include "engine/storage/joined_threads.h"
#include "engine/storage/order_log.h"
#include "engine/storage/ranges_on_threads.h"
#include "engine/storage/sharded_set.h"
#include "engine/walk/canonical_order.h"
#include "engine/walk/facet_stepper.h"
#include "engine/numerics/precise_face.h"
#include "engine/numerics/splits.h"

namespace {

// More threads than this share the work of this many.
constexpr int kMaxThreads = 256;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// A facet's place in the region is a 32-bit number.
constexpr std::size_t kNoPlace = 0xFFFFFFFFu;

// A known facet whose ridges are still to be crossed.
struct Pending {
    PreciseFace face;
    std::vector<RidgeKey> keys;  // of its ridges, in the order of its splits
    FaceIdentity identity;
    // The facet it was reached from: the thread that finished it and its
    // index there (kNone for the start facet), and where the orders
    // differ (for the start facet, every position).
    std::size_t parentThread = kNone;
    std::size_t parentIndex = kNone;
    std::vector<OrderLog::Change> changes;  // from the parent's canonical order to the one reached
};

// A facet's parent as one word: its thread in the top bits, its index
// among that thread's facets in the low ones.
constexpr unsigned kParentIndexBits = 40;
constexpr std::uint64_t kNoParentWord = ~std::uint64_t{0};

// Facets one thread finished, in the order it finished them, as the
// engine stores them: single-precision normals, extreme points and
// constants, and each order as its changes from its parent's (which any
// thread may have finished).
struct FacetChunk {
    std::vector<float> normals;
    std::vector<float> points;  // each facet's extreme point
    std::vector<float> constants;
    std::vector<int> removedDofCounts;
    std::vector<int> groups;               // (start, size) pairs
    std::vector<std::uint32_t> groupEnds;  // in pairs, per facet
    std::vector<FaceIdentity> identities;
    std::vector<std::uint64_t> parents;  // kNoParentWord for the start facet
    // The changes, one word each (position in the high half, point in the
    // low half) up to 65,536 points, else two words; where each facet's end.
    std::vector<std::uint32_t> changes;
    std::vector<std::size_t> changeEnds;
    std::size_t Size() const { return identities.size(); }
};

// All the facets one thread finished, in chunks of a bounded number, so
// that storing them in the engine frees each chunk as soon as it is stored.
struct FinishedFacets {
    static constexpr std::size_t kChunkFacets = 8192;
    std::deque<FacetChunk> chunks;
    std::size_t count = 0;
    FaceIdentity ridges{};  // XOR of the facets' ridge identities
    std::size_t Size() const { return count; }
    // The chunk the next facet goes to.
    FacetChunk& Open() {
        if (chunks.empty() || chunks.back().Size() == kChunkFacets) chunks.emplace_back();
        return chunks.back();
    }
};

// A thread's own work list; others take from its far end when theirs is empty.
struct alignas(64) WorkQueue {
    std::mutex mutex;
    std::deque<Pending> items;
};

// What the threads share: their work lists, and the registries of the
// facets known and of how many known facets registered each ridge, up to
// two (a ridge registered twice has both its facets known and needs no
// crossing).
struct WalkState {
    explicit WalkState(std::size_t threads) : queues(threads) {
        // Each ridge is registered by its two facets and no third, and
        // looked up only while open: the settled ones need not be kept.
        ridges.ForEachShard([](IdentityTally& tally) { tally.KeepSettled(false); });
    }
    ShardedSet<CompactIdentitySet> facets;
    ShardedSet<IdentityTally> ridges;
    std::vector<WorkQueue> queues;
    // Facets known and not yet finished: the walk has ended when it is zero.
    // Each counter on a cache line of its own: every facet changes them,
    // while `stop` is read at every step.
    alignas(64) std::atomic<long long> outstanding{0};
    alignas(64) std::atomic<std::size_t> finished{0};
    alignas(64) std::atomic<bool> stop{false};
    std::atomic<int> failure{QUORVEL_OK};
    std::mutex errorMutex;
    std::exception_ptr error;

    void Fail(int outcome) {
        int expected = QUORVEL_OK;
        failure.compare_exchange_strong(expected, outcome);
        stop = true;
    }
    // True when no thread knew the facet before.
    bool NewFacet(const FaceIdentity& id) {
        return facets.With(id, [&](CompactIdentitySet& set) { return set.insert(id); });
    }
    void RegisterRidge(const FaceIdentity& id) {
        ridges.With(id, [&](IdentityTally& tally) { tally.Register(id); });
    }
    // For a ridge registered before (by the facet that asks).
    bool RidgeSeenTwice(const FaceIdentity& id) {
        return ridges.With(id, [&](IdentityTally& tally) { return tally.SeenTwiceOnceRegistered(id); });
    }
};

// One thread of the walk: its steps are the stepper's, its work list its
// queue in the shared state.
class Walker {
public:
    Walker(ProcessAg& engine, WalkState& state, std::size_t index)
        : e(engine),
          state(state),
          index(index),
          step(engine, WalkSettings<double>{kPreciseTurn, kPreciseOrientation, kPreciseTolerance},
               largestInconsistency),
          table(engine.pointCount) {
        table.weights = engine.hashTable.weights;
        table.weightGroups = engine.hashTable.weightGroups;
        weightedRanges = WeightedGroupRanges(engine.weights, table.weightGroups);
    }

    FinishedFacets done;

    // The first facet, reached from a direction in general position as the
    // sequential double-precision walk reaches it; false on a breakdown.
    bool Start() {
        PreciseFace start;
        if (!step.Start(start)) return false;
        const FaceIdentity identity = table.Identity(start.order, start.groupStarts, start.groupSizes);
        return Found(std::move(start), identity, nullptr);
    }

    void Run() {
        try {
            std::size_t idle = 0;
            while (!state.stop.load(std::memory_order_relaxed)) {
                Pending item;
                if (Take(item)) {
                    idle = 0;
                    Process(item);
                    state.outstanding.fetch_sub(1);
                    continue;
                }
                if (state.outstanding.load() == 0) return;
                // Others still work: some of their facets will come free.
                if (++idle < 64) {
                    std::this_thread::yield();
                } else {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(state.errorMutex);
            if (!state.error) state.error = std::current_exception();
            state.Fail(QUORVEL_OUT_OF_MEMORY);
        }
    }

private:
    // The oldest facet of its own queue, else the newest of another's. A
    // thread's own facets are thus taken breadth first: the facets known
    // and not finished, each with its whole order, stay a narrow band
    // around those finished, where taking the newest would let them grow
    // with the region.
    bool Take(Pending& item) {
        {
            WorkQueue& own = state.queues[index];
            std::lock_guard<std::mutex> lock(own.mutex);
            if (!own.items.empty()) {
                item = std::move(own.items.front());
                own.items.pop_front();
                return true;
            }
        }
        const std::size_t count = state.queues.size();
        for (std::size_t k = 1; k < count; ++k) {
            WorkQueue& other = state.queues[(index + k) % count];
            std::lock_guard<std::mutex> lock(other.mutex);
            if (!other.items.empty()) {
                item = std::move(other.items.back());
                other.items.pop_back();
                return true;
            }
        }
        return false;
    }

    // Finishes a facet, then crosses those of its ridges whose other facet
    // is not known yet.
    void Process(Pending& f) {
        const std::size_t local = Finish(f);
        const std::size_t total = state.finished.fetch_add(1) + 1;
        // More facets than the data can have: the walk goes round in circles.
        if (static_cast<double>(total) >= e.facetBound) {
            state.Fail(QUORVEL_NUMERICAL_BREAKDOWN);
            return;
        }
        std::size_t next = 0;
        const SplitsVisited visited =
            step.ForEachSplit(f.face, [&](std::size_t g, const boost::dynamic_bitset<>& s, int count, int K, int L) {
                const RidgeKey& key = f.keys[next++];
                if (state.RidgeSeenTwice(key.identity)) return true;
                if (state.stop.load(std::memory_order_relaxed)) return false;
                return Cross(f, step.Ridge(f.face, g, s, count), K, L, key.identity, local);
            });
        if (visited == SplitsVisited::GroupTooLarge) state.Fail(QUORVEL_TOO_MANY_TIES);
        // Their room serves the facets still to come.
        step.KeepFace(std::move(f.face));
        step.KeepKeys(std::move(f.keys));
        step.KeepChanges(std::move(f.changes));
    }

    std::size_t Finish(const Pending& f) {
        const PreciseFace& face = f.face;
        const std::size_t local = done.Size();
        FacetChunk& c = done.Open();
        ++done.count;
        c.parents.push_back(f.parentThread == kNone
                                ? kNoParentWord
                                : static_cast<std::uint64_t>(f.parentThread) << kParentIndexBits | f.parentIndex);
        const bool narrow = e.pointCount <= 65536;
        for (const OrderLog::Change& change : f.changes) {
            const auto position = static_cast<std::uint32_t>(change.first);
            const auto value = static_cast<std::uint32_t>(change.second);
            if (narrow) {
                c.changes.push_back(position << 16 | value);
            } else {
                c.changes.push_back(position);
                c.changes.push_back(value);
            }
        }
        c.changeEnds.push_back(c.changes.size());
        // The normal in single precision; the extreme point and the constant
        // as the engine stores them (ProcessAg::StoreFacet): from a checked
        // sum where its bound settles their floats, else from the sequential
        // sum in double, the constant from the point before it is rounded.
        const std::size_t d = static_cast<std::size_t>(e.dimension);
        normal.resize(d);
        rounded.resize(d);
        for (std::size_t k = 0; k < d; ++k) normal[k] = static_cast<float>(face.normal.coordinates[k]);
        float constant = 0.0f;
        const bool settled = CheckedSum::Pays(e) && sum.Start(e, face.order) &&
                             sum.RoundWithConstant(e, normal.data(), rounded.data(), &constant);
        if (!settled) {
            point.resize(d);
            e.PreciseExtremePoint(face.order, point.data());
            double dot = 0.0;
            for (std::size_t k = 0; k < d; ++k) {
                dot += static_cast<double>(normal[k]) * point[k];
                rounded[k] = static_cast<float>(point[k]);
            }
            constant = static_cast<float>(-dot);
        }
        c.normals.insert(c.normals.end(), normal.begin(), normal.end());
        c.points.insert(c.points.end(), rounded.begin(), rounded.end());
        c.constants.push_back(constant);
        c.removedDofCounts.push_back(face.removedDofCount);
        for (std::size_t g = 0; g < face.groupStarts.size(); ++g) {
            c.groups.push_back(face.groupStarts[g]);
            c.groups.push_back(face.groupSizes[g]);
        }
        c.groupEnds.push_back(static_cast<std::uint32_t>(c.groups.size() / 2));
        c.identities.push_back(f.identity);
        for (const RidgeKey& key : f.keys) done.ridges ^= key.identity;
        return local;
    }

    // A facet reached (or the start): put in its canonical form, checked,
    // and, when no thread knew it, its ridges registered and the facet put
    // on this thread's queue. `parent` is the facet it was reached from,
    // finished by this thread as `parentIndex`.
    bool Found(PreciseFace face, const FaceIdentity& identity, const Pending* parent, std::size_t parentIndex = kNone) {
        // Every facet reached is checked, as the sequential walk checks it.
        if (!step.Check(face)) {
            state.Fail(QUORVEL_NUMERICAL_BREAKDOWN);
            return false;
        }
        if (!state.NewFacet(identity)) {
            step.KeepFace(std::move(face));
            return true;
        }
        Pending p;
        p.changes = step.SpareChanges();
        // The order as the crossing left it is kept, as its few changes
        // from the parent's (canonical) order; the engine makes the orders
        // it replays canonical again (ProcessAg::canonicalFacetCount).
        if (parent != nullptr) {
            OrderLog::ChangesBetween(parent->face.order, face.order, p.changes);
        } else {
            for (std::size_t j = 0; j < face.order.size(); ++j)
                p.changes.emplace_back(static_cast<int>(j), face.order[j]);
        }
        // The canonical order, and the normal from the differences of the
        // tied points: the facet's bits then depend on its ties alone, not
        // on the ridge it was reached through.
        groupPairs.clear();
        for (std::size_t g = 0; g < face.groupStarts.size(); ++g) {
            groupPairs.push_back(face.groupStarts[g]);
            groupPairs.push_back(face.groupSizes[g]);
        }
        MakeCanonicalOrder(face.order, groupPairs.data(), face.groupStarts.size(), weightedRanges, canonical);
        step.Refine(face);
        p.identity = identity;
        // The shared registries keep the ridges' identities alone.
        p.keys = step.SpareKeys();
        if (step.RidgeIdentities(table, face, identity, p.keys) != SplitsVisited::All) {
            state.Fail(QUORVEL_TOO_MANY_TIES);
            return false;
        }
        for (const RidgeKey& key : p.keys) state.RegisterRidge(key.identity);
        if (parent != nullptr) {
            p.parentThread = index;
            p.parentIndex = parentIndex;
        }
        p.face = std::move(face);
        state.outstanding.fetch_add(1);
        WorkQueue& own = state.queues[index];
        std::lock_guard<std::mutex> lock(own.mutex);
        own.items.push_back(std::move(p));
        return true;
    }

    // Crosses the ridge q of a split of group (K, L) of facet f to the facet
    // beyond it.
    bool Cross(const Pending& f, PreciseFace q, int K, int L, const FaceIdentity& ridge, std::size_t local) {
        FaceIdentity identity;
        if (!step.Cross(q, K, L, table, ridge, identity)) {
            state.Fail(QUORVEL_NUMERICAL_BREAKDOWN);
            return false;
        }
        return Found(std::move(q), identity, &f, local);
    }

public:
    double largestInconsistency = 0.0;

private:
    ProcessAg& e;
    WalkState& state;
    std::size_t index;
    FacetStepper<PreciseFace> step;
    // For the identities of this thread's facets and ridges.
    HashTable table;
    CanonicalScratch canonical;
    std::vector<int> weightedRanges;
    std::vector<int> groupPairs;
    // The sum, point, normal and rounded point of a facet being finished.
    CheckedSum sum;
    std::vector<double> point;
    std::vector<float> normal;
    std::vector<float> rounded;
};

// Stores every thread's facets in the engine, thread after thread, each
// walker's memory going as its facets are stored, and gives each facet its
// place in the region: the order of the facets' identities.
void StoreAll(ProcessAg& e, std::vector<std::unique_ptr<Walker>>& walkers) {
    const auto d = static_cast<std::size_t>(e.dimension);
    const bool narrow = e.pointCount <= 65536;
    // Where each thread's facets begin among the engine's.
    std::vector<std::size_t> base(walkers.size() + 1, 0);
    for (std::size_t t = 0; t < walkers.size(); ++t) base[t + 1] = base[t] + walkers[t]->done.Size();
    if (base.back() >= kNoPlace) throw std::length_error("too many facets for one region");
    std::vector<FaceIdentity> identities;
    identities.reserve(base.back());
    Facet out{kFace()};
    std::vector<OrderLog::Change> changes;
    std::size_t groupCount = 0;
    for (auto& walker : walkers) {
        for (const FacetChunk& c : walker->done.chunks) groupCount += c.groups.size() / 2;
    }
    e.ReserveFacets(base.back(), groupCount);
    constexpr std::size_t kChunksPerTrim = 4;
    std::size_t storedChunks = 0;
    for (auto& walker : walkers) {
        FinishedFacets& done = walker->done;
        e.ridgeParity ^= done.ridges;
        while (!done.chunks.empty()) {
            const FacetChunk& c = done.chunks.front();
            for (std::size_t i = 0; i < c.Size(); ++i) {
                out.dimension = e.dimension;
                out.removedDofCount = c.removedDofCounts[i];
                out.normal.dimension = e.dimension;
                out.normal.coordinates.assign(c.normals.begin() + static_cast<std::ptrdiff_t>(i * d),
                                              c.normals.begin() + static_cast<std::ptrdiff_t>((i + 1) * d));
                out.groupStarts.clear();
                out.groupSizes.clear();
                for (std::size_t g = i == 0 ? 0 : c.groupEnds[i - 1]; g < c.groupEnds[i]; ++g) {
                    out.groupStarts.push_back(c.groups[2 * g]);
                    out.groupSizes.push_back(c.groups[2 * g + 1]);
                }
                out.polygonal = false;
                out.absoluteMember = c.constants[i];
                changes.clear();
                for (std::size_t k = i == 0 ? 0 : c.changeEnds[i - 1]; k < c.changeEnds[i]; k += narrow ? 1 : 2) {
                    const std::uint32_t word = c.changes[k];
                    if (narrow) {
                        changes.emplace_back(static_cast<int>(word >> 16), static_cast<int>(word & 0xFFFFu));
                    } else {
                        changes.emplace_back(static_cast<int>(word), static_cast<int>(c.changes[k + 1]));
                    }
                }
                const std::uint64_t parent = c.parents[i];
                const std::size_t stored =
                    parent == kNoParentWord
                        ? ProcessAg::kNoParent
                        : base[parent >> kParentIndexBits] + (parent & ((std::uint64_t{1} << kParentIndexBits) - 1));
                // The ridge parities were summed per thread above.
                e.StoreWalkedFacet(out, stored, changes.data(), changes.size(), FaceIdentity{},
                                   c.points.data() + i * d);
            }
            identities.insert(identities.end(), c.identities.begin(), c.identities.end());
            done.chunks.pop_front();
#ifdef __GLIBC__
            // The chunks' memory, freed amid the threads' heaps, would stay
            // resident beside the engine's arrays it is copied to: it goes
            // back to the system every few chunks.
            if (++storedChunks % kChunksPerTrim == 0) malloc_trim(0);
#endif
        }
        done = FinishedFacets();
    }
    // The places: the facets sorted by identity (distinct for distinct
    // facets), on the walk's threads.
    std::vector<std::uint32_t> sorted(identities.size());
    std::iota(sorted.begin(), sorted.end(), std::uint32_t{0});
    SortOnThreads(sorted, static_cast<int>(walkers.size()), [&](std::uint32_t a, std::uint32_t b) {
        const FaceIdentity& x = identities[a];
        const FaceIdentity& y = identities[b];
        return x.high != y.high ? x.high < y.high : x.low < y.low;
    });
    identities = std::vector<FaceIdentity>();
    std::vector<std::uint32_t> layout(sorted.size());
    for (std::size_t k = 0; k < sorted.size(); ++k) layout[sorted[k]] = static_cast<std::uint32_t>(k);
    e.finishedFacets.layout = std::move(layout);
    e.canonicalFacetCount = e.FacetCount();
}

}  // namespace

int ParallelPreciseWalk(ProcessAg& e, int threadCount, const std::function<void()>& onFirstFacet) {
    e.ClearFacets();
    const auto count = static_cast<std::size_t>(std::min(std::max(threadCount, 1), kMaxThreads));
    WalkState state(count);
    std::vector<std::unique_ptr<Walker>> walkers;
    for (std::size_t t = 0; t < count; ++t) walkers.push_back(std::make_unique<Walker>(e, state, t));
    if (!walkers[0]->Start()) {
        const int failure = state.failure.load();
        return failure == QUORVEL_OK ? QUORVEL_NUMERICAL_BREAKDOWN : failure;
    }
    if (onFirstFacet) onFirstFacet();
    bool cancelled = false;
    {
        // However the walk ends (the caller's progress callback may throw),
        // the threads are stopped and joined.
        JoinedThreads threads([&state] { state.stop = true; });
        for (auto& walker : walkers) {
            if (!threads.Start([&w = *walker] { w.Run(); })) break;
        }
        if (threads.Count() == 0) walkers[0]->Run();
        // The calling thread reports the count of finished facets as it
        // grows, in steps of the engine's interval, and stops the walk when
        // the caller cancels it.
        const std::size_t interval = std::max<std::size_t>(e.progressInterval, 1);
        while (!state.stop.load() && state.outstanding.load() > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            if (!e.progress) continue;
            const std::size_t finished = state.finished.load();
            const std::size_t reached = finished - finished % interval;
            if (reached > e.progressReported) {
                e.progressReported = reached;
                if (e.progress(reached) != 0) {
                    cancelled = true;
                    state.stop = true;
                }
            }
        }
        threads.Join();
    }
    // The last step's count, as the sequential walk reports it; also after a
    // breakdown, so that a walk that stops before the first poll still
    // reports the facets it finished.
    if (!cancelled && e.progress && !state.error) {
        const std::size_t finished = state.finished.load();
        const std::size_t reached = finished - finished % std::max<std::size_t>(e.progressInterval, 1);
        if (reached > e.progressReported) {
            e.progressReported = reached;
            cancelled = e.progress(reached) != 0;
        }
    }
    if (state.error) std::rethrow_exception(state.error);
    for (const auto& walker : walkers) {
        e.largestInconsistency = std::max(e.largestInconsistency, walker->largestInconsistency);
    }
    if (cancelled) return QUORVEL_CANCELLED;
    if (state.failure.load() != QUORVEL_OK) return state.failure.load();
    // What the threads shared is not needed to store the facets.
    state.facets.Release();
    state.ridges.Release();
    for (auto& queue : state.queues) queue.items = std::deque<Pending>();
    StoreAll(e, walkers);
    return QUORVEL_OK;
}
