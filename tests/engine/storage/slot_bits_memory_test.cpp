// The slot bits take memory as they are written: a table costs little until
// marked, its marks are the same wherever they fall, and the allocator
// behind it gives zero and other values as a plain vector does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <vector>
#include <unistd.h>
#include "engine/storage/hash_table.h"
#include "engine/storage/zero_mapped_allocator.h"

namespace {

// Resident memory of this process in MiB, or a negative number where it
// cannot be read.
double ResidentMiB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1.0;
    long size = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    if (read != 2) return -1.0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

TEST(SlotBits, AFreshTableTakesLittleMemoryAndItsMarksAreExact) {
    const double before = ResidentMiB();
    if (before < 0.0) GTEST_SKIP() << "no /proc/self/statm here";
    HashTable table(10);
    // The two bit sets hold some 21 MB, of which nothing is written yet.
    EXPECT_LT(ResidentMiB() - before, 4.0);

    // Marks in few pages, some slots twice, the last slot included.
    std::mt19937 random(3);
    std::vector<std::uint32_t> slots;
    for (int k = 0; k < 300; ++k) slots.push_back(random() % (table.slotCount / 64));
    slots.push_back(table.slotCount - 1);
    std::set<std::uint32_t> once, twice;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const std::uint32_t slot = slots[k];
        const RidgeKey key{slot, FaceIdentity{k + 1, 7}};
        table.Register(key);
        (once.count(slot) != 0 ? twice : once).insert(slot);
        if (k % 3 == 0) {
            table.Register(key);
            twice.insert(slot);
        }
    }
    EXPECT_LT(ResidentMiB() - before, 4.0);
    EXPECT_EQ(table.seenOnce.count(), once.size());
    EXPECT_EQ(table.seenTwice.count(), twice.size());
    for (const std::uint32_t slot : slots) {
        EXPECT_TRUE(table.seenOnce[slot]);
        EXPECT_EQ(table.seenTwice[slot], twice.count(slot) == 1) << slot;
    }

    // Cleared, the table starts again from no mark.
    table.ClearMarks();
    EXPECT_EQ(table.seenOnce.size(), table.slotCount);
    EXPECT_EQ(table.seenOnce.count(), 0u);
    EXPECT_EQ(table.seenTwice.count(), 0u);
}

TEST(ZeroMappedAllocator, GivesTheValuesAPlainVectorGives) {
    using Ints = std::vector<int, ZeroMappedAllocator<int>>;
    const Ints zeros(5000, 0);
    const Ints sevens(5000, 7);
    const Ints defaults(5000);
    for (std::size_t i = 0; i < 5000; ++i) {
        ASSERT_EQ(zeros[i], 0);
        ASSERT_EQ(sevens[i], 7);
        ASSERT_EQ(defaults[i], 0);
    }
    Ints grown;
    for (int i = 0; i < 20000; ++i) grown.push_back(i % 3);  // zeros among others, through growth
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(grown[i], i % 3) << i;
    Ints copy = grown;
    EXPECT_EQ(copy, grown);
    copy = sevens;
    EXPECT_EQ(copy, sevens);
}

TEST(ZeroMappedAllocator, MemoryThatCannotBeHadIsABadAlloc) {
    // What the entry points turn into QUORVEL_OUT_OF_MEMORY.
    ZeroMappedAllocator<int> allocator;
    EXPECT_THROW(allocator.allocate(std::size_t{1} << 60), std::bad_alloc);
    EXPECT_THROW(allocator.allocate(static_cast<std::size_t>(-1)), std::bad_alloc);
}

}  // namespace
