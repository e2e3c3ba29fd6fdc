/*
 * Counts whether a face has been registered once or at least twice, at two levels: a pair of bits
 * per slot, where different faces can collide, and sets of two-part identities. Each call first
 * expands the face into the shared buffer `values`, one entry per point, from which the slot and
 * the identity are computed. FillValues therefore has to run before either computation, and calls
 * on one table must not overlap, even const ones.
 */
#include "quorvel/hash_table.h"

namespace {

constexpr std::uint32_t kSlotCount = 83234597u;
constexpr std::uint64_t kMersenne31 = 2147483647ull;

// Each step can be undone, so different inputs give different outputs. Without the initial
// addition, input 0 (point 0 with value 0) would map to 0.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

HashTable::HashTable(int pointCount)
    : pointCount(pointCount),
      slotCount(0),
      weightGroups(static_cast<std::size_t>(pointCount), 0),
      seenOnce(kSlotCount),
      seenTwice(kSlotCount) {
    slotCount = static_cast<std::uint32_t>(seenOnce.size());
}

HashTable::~HashTable() = default;

void HashTable::FillValues(const std::vector<int>& order, const std::vector<int>& groupStarts,
                           const std::vector<int>& groupSizes) const {
    values.assign(static_cast<std::size_t>(pointCount), 0);
    for (int j = 0; j < pointCount; ++j) values[order[j]] = weightGroups[j];
    for (std::size_t g = 0; g < groupStarts.size(); ++g) {
        const int start = groupStarts[g];
        const int end = start + groupSizes[g];
        const int value = -static_cast<int>(g + 1);
        // All members of group g get the same negative value, so their order inside the group does
        // not matter. With order {2, 0, 3, 1}, one group at start 1 of size 2 and zero weight
        // groups, values becomes {-1, 0, 0, -1}.
        for (int j = start; j < end; ++j) values[order[j]] = value;
    }
}

std::uint32_t HashTable::SlotOfValues() const {
    const std::size_t words = static_cast<std::size_t>(pointCount) / 2 + 1;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < words; ++i) {
        const std::size_t even = 2 * i;
        const std::uint32_t low = even < values.size() ? static_cast<std::uint32_t>(values[even]) : 0u;
        const std::uint32_t high = even + 1 < values.size() ? static_cast<std::uint32_t>(values[even + 1]) : 0u;
        std::uint32_t word = low + (high << 16);
        word ^= static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(i));
        // The shift is at most 30, so the 32-bit word still fits in 64 bits. For values {1, 2},
        // word 0 is 1 + (2 << 16) = 131073; word 1 is padding, 0 ^ 0xFFFFFFFF, and (4294967295 <<
        // 1) % kMersenne31 adds 2, for a sum of 131075.
        sum += (static_cast<std::uint64_t>(word) << (i % 31)) % kMersenne31;
    }
    return static_cast<std::uint32_t>((sum % kMersenne31) % slotCount);
}

FaceIdentity HashTable::IdentityOfValues() const {
    FaceIdentity id;
    for (std::size_t p = 0; p < values.size(); ++p) {
        // The cast to 32 bits keeps a negative value from sign-extending over the point index in
        // the upper half.
        const std::uint64_t h = Mix((static_cast<std::uint64_t>(p) << 32) | static_cast<std::uint32_t>(values[p]));
        id.low += h;
        id.high += Mix(h ^ 0xD6E8FEB86659FD93ull);
    }
    return id;
}

std::uint32_t HashTable::Slot(const kFace& face) const {
    FillValues(face.order, face.groupStarts, face.groupSizes);
    return SlotOfValues();
}

FaceIdentity HashTable::Identity(const kFace& face) const {
    return Identity(face.order, face.groupStarts, face.groupSizes);
}

void HashTable::Register(const kFace& face) { Register(face.order, face.groupStarts, face.groupSizes); }

bool HashTable::SeenTwice(const kFace& face) const { return SeenTwice(face.order, face.groupStarts, face.groupSizes); }

bool HashTable::SlotSeenTwice(const kFace& face) const {
    return SlotSeenTwice(face.order, face.groupStarts, face.groupSizes);
}

FaceIdentity HashTable::Identity(const std::vector<int>& order, const std::vector<int>& groupStarts,
                                 const std::vector<int>& groupSizes) const {
    FillValues(order, groupStarts, groupSizes);
    return IdentityOfValues();
}

void HashTable::Register(const std::vector<int>& order, const std::vector<int>& groupStarts,
                         const std::vector<int>& groupSizes) {
    FillValues(order, groupStarts, groupSizes);
    const std::uint32_t s = SlotOfValues();
    if (seenOnce[s]) {
        seenTwice[s] = true;
    } else {
        seenOnce[s] = true;
    }
    const FaceIdentity id = IdentityOfValues();
    if (!registeredOnce.insert(id).second) registeredTwice.insert(id);
}

bool HashTable::SeenTwice(const std::vector<int>& order, const std::vector<int>& groupStarts,
                          const std::vector<int>& groupSizes) const {
    FillValues(order, groupStarts, groupSizes);
    // A clear slot bit settles it; a set one may belong to another ridge.
    if (!seenTwice[SlotOfValues()]) return false;
    return registeredTwice.count(IdentityOfValues()) != 0;
}

// True may come from other faces sharing the slot; false proves that this face was not registered
// twice since the last clear.
bool HashTable::SlotSeenTwice(const std::vector<int>& order, const std::vector<int>& groupStarts,
                              const std::vector<int>& groupSizes) const {
    FillValues(order, groupStarts, groupSizes);
    return seenTwice[SlotOfValues()];
}

// Bits and sets are cleared together, since a clear seenTwice bit makes SeenTwice answer false
// whatever registeredTwice holds.
void HashTable::ClearMarks() {
    seenOnce.reset();
    seenTwice.reset();
    registeredOnce.clear();
    registeredTwice.clear();
}
