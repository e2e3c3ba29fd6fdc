// The array that grows in blocks: what was put in comes back by index
// across block boundaries, also after it was shortened and grown again.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>
#include "engine/storage/block_array.h"

namespace {

template <typename T>
void Fill(BlockArray<T>& array, std::vector<T>& reference, std::size_t count, std::uint64_t seed) {
    for (std::size_t i = 0; i < count; ++i) {
        const T value = static_cast<T>(seed * 0x9E3779B97F4A7C15ull + i * 2654435761ull);
        array.push_back(value);
        reference.push_back(value);
    }
}

template <typename T>
void ExpectSame(const BlockArray<T>& array, const std::vector<T>& reference) {
    ASSERT_EQ(array.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i) ASSERT_EQ(array[i], reference[i]) << "element " << i;
}

template <typename T>
void GrowShortenGrow() {
    // Several blocks of 128 KiB, the shortening in the middle of one.
    BlockArray<T> array;
    std::vector<T> reference;
    EXPECT_TRUE(array.empty());
    Fill(array, reference, 100000, 1);
    ExpectSame(array, reference);
    array.shrink(40001);
    reference.resize(40001);
    array.shrink(50000);  // never longer
    ExpectSame(array, reference);
    Fill(array, reference, 70000, 2);
    ExpectSame(array, reference);
    array[12345] = T{7};
    reference[12345] = T{7};
    ExpectSame(array, reference);
    array.clear();
    EXPECT_TRUE(array.empty());
    reference.clear();
    Fill(array, reference, 3, 3);
    ExpectSame(array, reference);
}

TEST(BlockArray, Words) { GrowShortenGrow<std::uint32_t>(); }
TEST(BlockArray, Sizes) { GrowShortenGrow<std::size_t>(); }

}  // namespace
