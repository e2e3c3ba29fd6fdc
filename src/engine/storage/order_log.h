#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>
#include "engine/storage/block_array.h"

// The orders of a sequence of facets, each kept as the positions where it
// differs from an earlier order, its parent. A walk reaches each facet
// from one finished before it, and a crossing changes a facet's order in
// a few positions only; so an order whose parent the walk names is kept as
// its changes from that parent. Other orders are compared with the last
// order of each of a few tracks (a walk finishes facets along a few fronts
// at once) and kept as their changes from the closest, which they then
// replace. A region of a million facets need not keep a million orders of
// n points.
class OrderLog {
public:
    // A position and the point the order has there.
    using Change = std::pair<int, int>;

    void Clear();
    // The positions where `order` differs from `base`, with order's points
    // there, into `found`.
    static void ChangesBetween(const std::vector<int>& base, const std::vector<int>& order, std::vector<Change>& found);
    // Appends the next order of the sequence; the orders of one log have one
    // length (the point count).
    void Append(const std::vector<int>& order);
    // Appends the next order, which differs from order `parent` (appended
    // before) exactly at the positions of `changes`; with a parent not
    // appended yet, as Append(order).
    void Append(const std::vector<int>& order, std::size_t parent, const std::vector<Change>& changes);
    // Appends an order of `length` points given only as its changes from
    // order `parent`, which may be appended before or after it (the parents
    // must form a tree), or kNoParentIndex for an order given whole: its changes
    // then set every position. The orders of one log are appended all in
    // this way or all in the others.
    void AppendChanges(std::size_t length, std::size_t parent, const Change* changes, std::size_t count);
    static constexpr std::size_t kNoParentIndex = static_cast<std::size_t>(-1);
    std::size_t Size() const { return parents.size(); }
    // The number of changes stored, for measurements.
    std::size_t ChangeCount() const { return changes.size() / (Narrow() ? 1 : 2); }
    // Calls visit(i, order i) for every order once, each after its parent,
    // until it returns false; false when it stopped early.
    // With `settle`, each order is first passed to settle(i, order, undo),
    // which may change it further, appending each position it changes with
    // the point it had to `undo`; its children's changes apply to it so
    // changed, and visit sees it so.
    using Settle = std::function<void(std::size_t, std::vector<int>&, std::vector<Change>&)>;
    bool Replay(const std::function<bool(std::size_t, const std::vector<int>&)>& visit,
                const Settle& settle = nullptr) const;
    // Replay on `threads` threads (at least 1), each taking whole subtrees
    // with a working order of its own: visit(thread, i, order i) is called
    // for every order once, from thread `thread` (below `threads`), after its
    // parent's; threads call settle and visit at the same time, for
    // different orders. The calling thread meanwhile calls poll() every
    // millisecond or so, and once at the end; the replay stops when poll or
    // a visit returns false, and returns false then. An exception thrown by
    // a visit stops the others and is thrown again here.
    // Its settle(thread, i, order, undo) is told the thread it runs on.
    using ThreadSettle = std::function<void(std::size_t, std::size_t, std::vector<int>&, std::vector<Change>&)>;
    bool ReplayOnThreads(int threads,
                         const std::function<bool(std::size_t, std::size_t, const std::vector<int>&)>& visit,
                         const std::function<bool()>& poll, const ThreadSettle& settle = nullptr) const;
    // Replay for the last time: the log is empty afterwards, even when
    // stopped early.
    bool Consume(const std::function<bool(std::size_t, const std::vector<int>&)>& visit,
                 const Settle& settle = nullptr);

private:
    static constexpr std::size_t kTracks = 4;
    static constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;
    // Up to 65,536 points a change takes one 32-bit word: its position in
    // the high half, its value in the low half; beyond, two words.
    static constexpr std::size_t kNarrowLimit = 65536;
    bool Narrow() const { return length <= kNarrowLimit; }
    void AddChange(std::size_t position, int value);
    // Writes the changes in words [from, to) into `order`; with `undo`, the
    // values overwritten go there first, so that they can be put back.
    void ApplyChanges(std::size_t from, std::size_t to, std::vector<int>& order,
                      std::vector<Change>* undo = nullptr) const;
    void Record(std::size_t parent);
    // Each order's children, in index order: those of order i are
    // children[firstChild[i], firstChild[i + 1]).
    void ChildrenOf(std::vector<std::uint32_t>& firstChild, std::vector<std::uint32_t>& children) const;
    // Every order once, each parent before its children (root by root), for
    // sums over subtrees taken from its end.
    std::vector<std::uint32_t> ParentsFirst(const std::vector<std::uint32_t>& firstChild,
                                            const std::vector<std::uint32_t>& children) const;

    std::size_t length = 0;
    std::vector<std::vector<int>> last;  // the last order of each track
    std::vector<std::size_t> lastEntry;  // and its index
    std::size_t lastTrack = 0;           // the track of the last order
    BlockArray<std::uint32_t> parents;   // each order's, or kNoParent
    BlockArray<std::size_t> ends;        // one past each order's last change, in words
    BlockArray<std::uint32_t> changes;   // the changes, order after order
    std::vector<Change> recorded;        // room for an order's changes
};
