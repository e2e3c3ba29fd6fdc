#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The orders of a sequence of facets, each kept as the positions where it
// differs from the order before it. A walk finishes neighbouring facets one
// after the other, so consecutive orders differ in a few positions, and a
// region of a million facets need not keep a million orders of n points.
class OrderLog {
public:
    void Clear();
    // Appends the next order of the sequence; the orders of one log have one
    // length (the point count).
    void Append(const std::vector<int>& order);
    std::size_t Size() const { return ends.size(); }
    // Calls visit(i, order i) for the orders in sequence until it returns false;
    // false when it stopped early.
    bool Replay(const std::function<bool(std::size_t, const std::vector<int>&)>& visit) const;

private:
    // Up to 65,536 points a change takes one 32-bit word: its position in
    // the high half, its value in the low half; beyond, two words.
    static constexpr std::size_t kNarrowLimit = 65536;
    bool Narrow() const { return last.size() <= kNarrowLimit; }

    std::vector<int> last;                  // the order appended last
    std::vector<std::size_t> ends;          // one past each order's last change, in words
    std::vector<std::uint32_t> changes;     // the changes, order after order
};
