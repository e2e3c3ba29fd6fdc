#pragma once
#include <cstddef>
#include <vector>

// An array that grows at its end in blocks of fixed size: growing never
// copies what it holds (a contiguous array would hold its memory twice
// over for the copy), and its blocks are large enough that the allocator
// takes them apart from the many small blocks of other containers, so that
// freeing those gives their memory back.
template <typename T>
class BlockArray {
public:
    void push_back(const T& value) {
        if (count == blocks.size() * kBlock) blocks.emplace_back(kBlock);
        blocks[count >> kShift][count & kMask] = value;
        ++count;
    }
    // Shortens the array to `size` elements (no longer), keeping its blocks.
    void shrink(std::size_t size) {
        if (size < count) count = size;
    }
    T& operator[](std::size_t i) { return blocks[i >> kShift][i & kMask]; }
    const T& operator[](std::size_t i) const { return blocks[i >> kShift][i & kMask]; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // Removes every element and frees the blocks.
    void clear() {
        blocks = std::vector<std::vector<T>>();
        count = 0;
    }

private:
    static constexpr std::size_t kBytes = std::size_t{1} << 16;
    static constexpr std::size_t kShift = [] {
        std::size_t shift = 0;
        while ((std::size_t{2} << shift) * sizeof(T) <= kBytes) ++shift;
        return shift;
    }();
    static constexpr std::size_t kBlock = std::size_t{1} << kShift;
    static constexpr std::size_t kMask = kBlock - 1;
    std::vector<std::vector<T>> blocks;
    std::size_t count = 0;
};
