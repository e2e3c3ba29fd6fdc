#include "engine/storage/order_log.h"

#include <algorithm>

namespace {

// Positions an order has not set yet.
constexpr int kUnset = -1;

// The number of positions where a and b differ, counted until it reaches
// `enough` (then some number at least `enough`).
std::size_t Differences(const std::vector<int>& a, const std::vector<int>& b, std::size_t enough) {
    constexpr std::size_t kChunk = 64;
    std::size_t count = 0;
    for (std::size_t j = 0; j < a.size() && count < enough; j += kChunk) {
        const std::size_t end = j + kChunk < a.size() ? j + kChunk : a.size();
        for (std::size_t k = j; k < end; ++k) count += a[k] != b[k] ? 1 : 0;
    }
    return count;
}

}  // namespace

void OrderLog::Clear() {
    length = 0;
    last.clear();
    lastEntry.clear();
    lastTrack = 0;
    parents.clear();
    ends.clear();
    changes.clear();
}

void OrderLog::AddChange(std::size_t position, int value) {
    if (Narrow()) {
        changes.push_back(static_cast<std::uint32_t>(position) << 16 | static_cast<std::uint32_t>(value));
    } else {
        changes.push_back(static_cast<std::uint32_t>(position));
        changes.push_back(static_cast<std::uint32_t>(value));
    }
}

void OrderLog::ChangesBetween(const std::vector<int>& base, const std::vector<int>& order, std::vector<Change>& found) {
    found.clear();
    const std::size_t n = std::min(base.size(), order.size());
    // Neighbouring orders agree almost everywhere: blocks of positions that
    // agree are passed over with one test.
    constexpr std::size_t kBlock = 8;
    std::size_t j = 0;
    for (; j + kBlock <= n; j += kBlock) {
        unsigned differ = 0;
        for (std::size_t k = 0; k < kBlock; ++k) differ |= static_cast<unsigned>(order[j + k] ^ base[j + k]);
        if (differ == 0) continue;
        for (std::size_t k = 0; k < kBlock; ++k) {
            if (order[j + k] != base[j + k]) found.emplace_back(static_cast<int>(j + k), order[j + k]);
        }
    }
    for (; j < n; ++j) {
        if (order[j] != base[j]) found.emplace_back(static_cast<int>(j), order[j]);
    }
}

void OrderLog::Record(std::size_t parent) {
    parents.push_back(static_cast<std::uint32_t>(parent));
    ends.push_back(changes.size());
}

void OrderLog::Append(const std::vector<int>& order) {
    if (!parents.empty() && last.empty()) {
        // A log of orders given by their changes alone has no tracks: the
        // order is kept whole.
        for (std::size_t j = 0; j < order.size(); ++j) AddChange(j, order[j]);
        Record(kNoParent);
        return;
    }
    if (parents.empty()) {
        length = order.size();
        last.assign(1, std::vector<int>(length, kUnset));
        lastEntry.assign(1, kNoParent);
    }
    const std::size_t begin = changes.size();
    auto record = [&](const std::vector<int>& base) {
        changes.shrink(begin);
        ChangesBetween(base, order, recorded);
        for (const Change& c : recorded) AddChange(static_cast<std::size_t>(c.first), c.second);
        return recorded.size();
    };
    // The closest track: the one the last order took when it is close
    // enough, else the closest of all. The first order also starts every
    // other track.
    constexpr std::size_t kCloseEnough = 16;
    std::size_t track = lastTrack;
    std::size_t fewest = record(last[track]);
    if (fewest > kCloseEnough) {
        std::size_t closest = track;
        for (std::size_t t = 0; t < last.size(); ++t) {
            if (t == track) continue;
            const std::size_t count = Differences(order, last[t], fewest);
            if (count < fewest) {
                fewest = count;
                closest = t;
            }
        }
        if (closest != track) {
            track = closest;
            record(last[track]);
        }
    }
    const std::size_t parent = lastEntry[track];
    ApplyChanges(begin, changes.size(), last[track]);
    lastEntry[track] = Size();
    lastTrack = track;
    Record(parent);
    if (Size() == 1) {
        last.resize(kTracks, last[0]);
        lastEntry.resize(kTracks, 0);
    }
}

void OrderLog::Append(const std::vector<int>& order, std::size_t parent, const std::vector<Change>& given) {
    if (parents.empty() || parent >= Size()) {
        // Nothing to build on: the order is kept as its tracks would keep it.
        Append(order);
        return;
    }
    for (const Change& c : given) AddChange(static_cast<std::size_t>(c.first), c.second);
    // The order also becomes the last of the track the last order took, so
    // that orders appended without a parent still find a close one (a log
    // of changes alone has no tracks).
    if (!last.empty()) {
        last[lastTrack].assign(order.begin(), order.end());
        lastEntry[lastTrack] = Size();
    }
    Record(parent);
}

void OrderLog::AppendChanges(std::size_t orderLength, std::size_t parent, const Change* given, std::size_t count) {
    if (parents.empty()) length = orderLength;
    for (std::size_t k = 0; k < count; ++k) AddChange(static_cast<std::size_t>(given[k].first), given[k].second);
    Record(parent == kNoParentIndex ? kNoParent : parent);
}

void OrderLog::ApplyChanges(std::size_t from, std::size_t to, std::vector<int>& order,
                            std::vector<Change>* undo) const {
    const bool narrow = Narrow();
    for (std::size_t k = from; k < to; k += narrow ? 1 : 2) {
        const std::size_t position = narrow ? changes[k] >> 16 : changes[k];
        const int value = static_cast<int>(narrow ? changes[k] & 0xFFFFu : changes[k + 1]);
        if (undo != nullptr) undo->emplace_back(static_cast<int>(position), order[position]);
        order[position] = value;
    }
}

void OrderLog::ChildrenOf(std::vector<std::uint32_t>& firstChild, std::vector<std::uint32_t>& children) const {
    const std::size_t count = Size();
    firstChild.assign(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (parents[i] != kNoParent) ++firstChild[parents[i] + 1];
    }
    for (std::size_t i = 0; i < count; ++i) firstChild[i + 1] += firstChild[i];
    children.assign(firstChild[count], 0);
    std::vector<std::uint32_t> filled(firstChild.begin(), firstChild.end() - 1);
    for (std::size_t i = 0; i < count; ++i) {
        if (parents[i] != kNoParent) children[filled[parents[i]]++] = static_cast<std::uint32_t>(i);
    }
}

std::vector<std::uint32_t> OrderLog::ParentsFirst(const std::vector<std::uint32_t>& firstChild,
                                                  const std::vector<std::uint32_t>& children) const {
    const std::size_t count = Size();
    std::vector<std::uint32_t> down;
    down.reserve(count);
    for (std::size_t root = 0; root < count; ++root) {
        if (parents[root] != kNoParent) continue;
        down.push_back(static_cast<std::uint32_t>(root));
        for (std::size_t k = down.size() - 1; k < down.size(); ++k)
            for (std::uint32_t c = firstChild[down[k]]; c < firstChild[down[k] + 1]; ++c) down.push_back(children[c]);
    }
    return down;
}

bool OrderLog::Replay(const std::function<bool(std::size_t, const std::vector<int>&)>& visit,
                      const Settle& settle) const {
    const std::size_t count = Size();
    if (count == 0) return true;
    // Each order's children, in index order, for a depth-first pass.
    std::vector<std::uint32_t> firstChild;
    std::vector<std::uint32_t> children;
    ChildrenOf(firstChild, children);
    // The changes in each order's subtree, in words.
    std::vector<std::size_t> below(count, 0);
    {
        const std::vector<std::uint32_t> down = ParentsFirst(firstChild, children);
        for (std::size_t k = down.size(); k-- > 0;) {
            const std::uint32_t i = down[k];
            below[i] += ends[i] - (i == 0 ? 0 : ends[i - 1]);
            if (parents[i] != kNoParent) below[parents[i]] += below[i];
        }
    }
    // One working order walks down the tree with each order's changes. Only
    // an order with children after the one being walked is returned to: to
    // it by undoing the changes made since (their undo records), or, where
    // the children before its last hold more changes than the order has
    // points, by copying it back from a copy kept of it. An order is left
    // for good as its last child is entered, so that a chain of orders,
    // each the parent of the next, keeps nothing to return to.
    struct Frame {
        std::uint32_t order;
        std::uint32_t nextChild;  // into `children`
        std::size_t undoStart;    // its undo records begin here
        bool copied;              // returned to from the last of `copies`
    };
    std::vector<int> working(length, kUnset);
    std::vector<Change> undo;
    std::vector<Frame> path;
    std::vector<std::vector<int>> copies;
    auto enter = [&](std::uint32_t i) {
        const std::size_t from = i == 0 ? 0 : ends[i - 1];
        const bool recorded = !path.empty() && !path.back().copied;
        const std::size_t kept = undo.size();
        ApplyChanges(from, ends[i], working, recorded ? &undo : nullptr);
        if (settle) settle(i, working, undo);
        if (!recorded) undo.resize(kept);
        if (!visit(i, working)) return false;
        const std::uint32_t first = firstChild[i];
        const std::uint32_t last = firstChild[i + 1];
        if (last - first >= 2) {
            std::size_t before = 0;
            for (std::uint32_t c = first; c + 1 < last; ++c) before += below[children[c]];
            const bool copied = before > length;
            path.push_back(Frame{i, first, undo.size(), copied});
            if (copied) copies.push_back(working);
        } else if (last - first == 1) {
            path.push_back(Frame{i, first, undo.size(), false});
        }
        return true;
    };
    for (std::size_t root = 0; root < count; ++root) {
        if (parents[root] != kNoParent) continue;
        undo.clear();
        if (!enter(static_cast<std::uint32_t>(root))) return false;
        while (!path.empty()) {
            Frame& top = path.back();
            // Back to this order for each child after its first.
            if (top.nextChild > firstChild[top.order]) {
                if (top.copied) {
                    working = copies.back();
                    undo.resize(top.undoStart);
                } else {
                    for (std::size_t k = undo.size(); k > top.undoStart; --k)
                        working[undo[k - 1].first] = undo[k - 1].second;
                    undo.resize(top.undoStart);
                }
            }
            const std::uint32_t child = children[top.nextChild++];
            if (top.nextChild == firstChild[top.order + 1]) {
                // Left for good: its last child's changes are undone with
                // those of the order below it on the path, if any.
                if (top.copied) copies.pop_back();
                path.pop_back();
                if (path.empty()) undo.clear();
            }
            if (!enter(child)) return false;
        }
    }
    return true;
}

bool OrderLog::Consume(const std::function<bool(std::size_t, const std::vector<int>&)>& visit, const Settle& settle) {
    const bool complete = Replay(visit, settle);
    Clear();
    return complete;
}
