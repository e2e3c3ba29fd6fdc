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

bool OrderLog::Replay(const std::function<bool(std::size_t, const std::vector<int>&)>& visit,
                      const Settle& settle) const {
    const std::size_t count = Size();
    if (count == 0) return true;
    // Each order's children, for a depth-first pass: one working order walks
    // down the tree with each child's changes and back up by undoing them,
    // so that no order but the working one is held.
    std::vector<std::uint32_t> firstChild;
    std::vector<std::uint32_t> children;
    ChildrenOf(firstChild, children);
    struct Frame {
        std::uint32_t order;      // the order of this level
        std::uint32_t nextChild;  // into `children`
        std::size_t undoStart;    // its changes' undo records begin here
    };
    std::vector<int> working(length, kUnset);
    std::vector<Change> undo;
    std::vector<Frame> path;
    auto enter = [&](std::uint32_t i) {
        const std::size_t from = i == 0 ? 0 : ends[i - 1];
        path.push_back(Frame{i, firstChild[i], undo.size()});
        ApplyChanges(from, ends[i], working, &undo);
        if (settle) settle(i, working, undo);
        return visit(i, working);
    };
    for (std::size_t root = 0; root < count; ++root) {
        if (parents[root] != kNoParent) continue;
        if (!enter(static_cast<std::uint32_t>(root))) return false;
        while (!path.empty()) {
            Frame& top = path.back();
            if (top.nextChild < firstChild[top.order + 1]) {
                if (!enter(children[top.nextChild++])) return false;
                continue;
            }
            // Back to the parent's order.
            for (std::size_t k = undo.size(); k > top.undoStart; --k) working[undo[k - 1].first] = undo[k - 1].second;
            undo.resize(top.undoStart);
            path.pop_back();
        }
    }
    return true;
}

bool OrderLog::Consume(const std::function<bool(std::size_t, const std::vector<int>&)>& visit, const Settle& settle) {
    const bool complete = Replay(visit, settle);
    Clear();
    return complete;
}
