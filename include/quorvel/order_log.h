#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// The orders of a sequence of facets, each kept as the positions where it
// differs from an order before it. A walk finishes facets along a few
// fronts at once (in the plane, one going each way round the region), and
// neighbouring facets' orders differ in a few positions; so each order is
// compared with the last order of each of a few tracks and stored as its
// changes from the closest one, which it then replaces. A region of a
// million facets need not keep a million orders of n points.
class OrderLog {
public:
    void Clear();
    // Appends the next order of the sequence; the orders of one log have one
    // length (the point count).
    void Append(const std::vector<int>& order);
    std::size_t Size() const { return ends.size(); }
    // The number of changes stored, for measurements.
    std::size_t ChangeCount() const { return changes.size() / (Narrow() ? 1 : 2); }
    // Calls visit(i, order i) for the orders in sequence until it returns false;
    // false when it stopped early.
    bool Replay(const std::function<bool(std::size_t, const std::vector<int>&)>& visit) const;
    // Replay for the last time: each order's changes are freed once it has
    // been visited, and the log is empty afterwards, even when stopped early.
    bool Consume(const std::function<bool(std::size_t, const std::vector<int>&)>& visit);

private:
    static constexpr std::size_t kTracks = 4;
    // Up to 65,536 points a change takes one 32-bit word: its position in
    // the high half, its value in the low half; beyond, two words.
    static constexpr std::size_t kNarrowLimit = 65536;
    bool Narrow() const { return length <= kNarrowLimit; }
    // Writes the changes in words [from, to) into `order`.
    void ApplyChanges(std::size_t from, std::size_t to, std::vector<int>& order) const;

    std::size_t length = 0;
    std::vector<std::vector<int>> last;     // the last order of each track
    // The logs grow in blocks: a large one is never copied whole to grow,
    // which for a contiguous array would need its memory twice over.
    std::deque<std::uint8_t> trackOf;       // the track of each order
    std::deque<std::size_t> ends;           // one past each order's last change, in words
    std::deque<std::uint32_t> changes;      // the changes, order after order
};
