#include "engine/storage/hash_table.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kSlotCount = 83234597u;
constexpr std::uint64_t kMersenne31 = 2147483647ull;
// Below this many points a facet's values are filled whole: that costs
// less than finding where they differ from the last facet's.
constexpr std::size_t kFewestPointsFromLast = 256;

// x mod (2^31 - 1) for x < 2^62 without a division: 2^31 is 1 modulo the
// modulus, so the high bits fold onto the low ones.
std::uint64_t ModMersenne31(std::uint64_t x) {
    x = (x & kMersenne31) + (x >> 31);  // below 2^32
    x = (x & kMersenne31) + (x >> 31);  // below 2^31 + 1
    return x >= kMersenne31 ? x - kMersenne31 : x;
}

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The two halves of a point's share in the identity.
std::uint64_t LowShare(std::size_t p, int value) {
    return Mix((static_cast<std::uint64_t>(p) << 32) | static_cast<std::uint32_t>(value));
}
std::uint64_t HighShare(std::uint64_t low) {
    const std::uint64_t x = low * 0xD6E8FEB86659FD93ull;
    return x ^ (x >> 29);
}

// The sum term of word i, whose low half holds `low` and high half `high`.
std::uint64_t WordTerm(std::size_t i, int low, int high) {
    std::uint32_t word = static_cast<std::uint32_t>(low) + (static_cast<std::uint32_t>(high) << 16);
    word ^= static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(i));
    return ModMersenne31(static_cast<std::uint64_t>(word) << (i % 31));
}

// The sum term of word i of a value sequence: point 2i in its low half,
// point 2i+1 in its high half, 0 past the end. Inlined where it is used, in
// the loops over the words.
__attribute__((always_inline)) inline std::uint64_t WordTermOf(const std::vector<int>& values, std::size_t i) {
    const std::size_t even = 2 * i;
    const int low = even < values.size() ? values[even] : 0;
    const int high = even + 1 < values.size() ? values[even + 1] : 0;
    return WordTerm(i, low, high);
}

}  // namespace

std::uint32_t HashTable::SlotOfSum(std::uint64_t sum) const {
    // A sum of at most n/2 + 1 <= 2^30 terms below 2^31 stays below 2^62,
    // where the fold equals %. The table's own slot count is a constant the
    // compiler divides by without a division instruction.
    const std::uint64_t reduced = ModMersenne31(sum);
    return static_cast<std::uint32_t>(slotCount == kSlotCount ? reduced % kSlotCount : reduced % slotCount);
}

HashTable::HashTable(int pointCount)
    : pointCount(pointCount), slotCount(kSlotCount), weightGroups(static_cast<std::size_t>(pointCount), 0) {
    MakeSlotBits();
}

void HashTable::MakeSlotBits() {
    seenOnce = SlotBits();
    seenTwice = SlotBits();
    seenOnce = SlotBits(slotCount);
    seenTwice = SlotBits(slotCount);
    writtenPages.assign((slotCount / kBitsPerPage + 1 + 63) / 64, 0);
}

void HashTable::WritePagesOf(std::uint32_t slot) {
    const std::size_t page = slot / kBitsPerPage;
    std::uint64_t& word = writtenPages[page / 64];
    const std::uint64_t bit = std::uint64_t{1} << (page % 64);
    if ((word & bit) != 0) return;
    word |= bit;
    // The pages are all zero: clearing a bit of each writes without reading.
    seenOnce.reset(slot);
    seenTwice.reset(slot);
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
        for (int j = start; j < end; ++j) values[order[j]] = value;
    }
}

std::uint32_t HashTable::SlotOfValues() const {
    const std::size_t words = static_cast<std::size_t>(pointCount) / 2 + 1;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < words; ++i) sum += WordTermOf(values, i);
    return SlotOfSum(sum);
}

FaceIdentity HashTable::IdentityOfValues() const {
    FaceIdentity id;
    for (std::size_t p = 0; p < values.size(); ++p) {
        const std::uint64_t h = LowShare(p, values[p]);
        id.low += h;
        id.high += HighShare(h);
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

void HashTable::Register(const kFace& face) { Register(KeyOf(face.order, face.groupStarts, face.groupSizes)); }

bool HashTable::SeenTwice(const kFace& face) const {
    return SeenTwice(KeyOf(face.order, face.groupStarts, face.groupSizes));
}

bool HashTable::SlotSeenTwice(const kFace& face) const {
    return SlotSeenTwice(KeyOf(face.order, face.groupStarts, face.groupSizes));
}

FaceIdentity HashTable::Identity(const std::vector<int>& order, const std::vector<int>& groupStarts,
                                 const std::vector<int>& groupSizes) const {
    FillValues(order, groupStarts, groupSizes);
    return IdentityOfValues();
}

void HashTable::ClearMarks() {
    // New bit sets rather than the old ones cleared: the pages the last walk
    // wrote go, and none is written until marked.
    MakeSlotBits();
    registered.clear();
    marksReleased = false;
}

void HashTable::ReleaseMarks() {
    const bool keep = registered.KeepsSettled();
    registered = IdentityTally();
    registered.KeepSettled(keep);
    seenOnce = SlotBits();
    seenTwice = SlotBits();
    writtenPages = std::vector<std::uint64_t>();
    marksReleased = true;
}

RidgeKey HashTable::KeyOf(const std::vector<int>& order, const std::vector<int>& groupStarts,
                          const std::vector<int>& groupSizes) const {
    FillValues(order, groupStarts, groupSizes);
    return {SlotOfValues(), IdentityOfValues()};
}

bool HashTable::MarkSlot(std::uint32_t slot) {
    WritePagesOf(slot);
    // An identity registered twice before has set its slot's second bit.
    const bool mayBeTwice = seenTwice[slot];
    if (seenOnce[slot]) {
        seenTwice[slot] = true;
    } else {
        seenOnce[slot] = true;
    }
    return mayBeTwice;
}

void HashTable::Register(const RidgeKey& key) { registered.Register(key.identity, MarkSlot(key.slot)); }

void HashTable::Register(const std::vector<RidgeKey>& keys) {
    mayBeTwice.clear();
    for (const RidgeKey& key : keys) mayBeTwice.push_back(MarkSlot(key.slot));
    for (std::size_t k = 0; k < keys.size(); ++k) registered.Register(keys[k].identity, mayBeTwice[k]);
}

bool HashTable::SeenTwice(const RidgeKey& key) const {
    // An identity registered twice has set its slot's second bit; a set bit
    // may belong to another ridge.
    return seenTwice[key.slot] && registered.SeenTwice(key.identity);
}

bool HashTable::SeenTwiceOnceRegistered(const RidgeKey& key) const {
    return registered.SeenTwiceOnceRegistered(key.identity);
}

bool HashTable::SlotSeenTwice(const RidgeKey& key) const { return seenTwice[key.slot]; }

void HashTable::Prefetch(const std::vector<RidgeKey>& keys) const {
    for (const RidgeKey& key : keys) registered.Prefetch(key.identity);
}

void HashTable::SetFacet(const std::vector<int>& order, const std::vector<int>& groupStarts,
                         const std::vector<int>& groupSizes) {
    FillValues(order, groupStarts, groupSizes);
    SetFacetFromValues(IdentityOfValues());
    RememberFacet(order, groupStarts, groupSizes);
}

void HashTable::SetFacet(const std::vector<int>& order, const std::vector<int>& groupStarts,
                         const std::vector<int>& groupSizes, const FaceIdentity& identity) {
    if (!SetFacetFromLast(order, groupStarts, groupSizes)) {
        FillValues(order, groupStarts, groupSizes);
        SetFacetFromValues(identity);
    }
    facetIdentity = identity;
    RememberFacet(order, groupStarts, groupSizes);
}

void HashTable::RememberFacet(const std::vector<int>& order, const std::vector<int>& groupStarts,
                              const std::vector<int>& groupSizes) {
    if (static_cast<std::size_t>(pointCount) < kFewestPointsFromLast) return;
    lastOrder.assign(order.begin(), order.end());
    lastStarts.assign(groupStarts.begin(), groupStarts.end());
    lastSizes.assign(groupSizes.begin(), groupSizes.end());
}

bool HashTable::SetFacetFromLast(const std::vector<int>& order, const std::vector<int>& groupStarts,
                                 const std::vector<int>& groupSizes) {
    const auto n = static_cast<std::size_t>(pointCount);
    if (n < kFewestPointsFromLast || lastOrder.size() != n || order.size() < n || facetValues.size() != n) return false;
    // Only the points at positions where the orders differ, or in a tie
    // group of either facet, can change value (a point that moved is at
    // such a position now). Most facets follow one another closely.
    changedPositions.clear();
    const int* now = order.data();
    const int* before = lastOrder.data();
    const std::size_t most = n / 8;
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        if (std::memcmp(now + j, before + j, 4 * sizeof(int)) == 0) continue;
        for (std::size_t t = j; t < j + 4; ++t)
            if (now[t] != before[t]) changedPositions.push_back(static_cast<int>(t));
        if (changedPositions.size() > most) return false;
    }
    for (; j < n; ++j)
        if (now[j] != before[j]) changedPositions.push_back(static_cast<int>(j));
    for (std::size_t g = 0; g < lastStarts.size(); ++g)
        for (int q = lastStarts[g]; q < lastStarts[g] + lastSizes[g]; ++q) changedPositions.push_back(q);
    for (std::size_t g = 0; g < groupStarts.size(); ++g)
        for (int q = groupStarts[g]; q < groupStarts[g] + groupSizes[g]; ++q) changedPositions.push_back(q);
    // The values as FillValues gives them: the weight group, then the tie
    // group's number over it.
    for (int q : changedPositions)
        facetValues[static_cast<std::size_t>(now[q])] = weightGroups[static_cast<std::size_t>(q)];
    for (std::size_t g = 0; g < groupStarts.size(); ++g) {
        const int value = -static_cast<int>(g + 1);
        for (int q = groupStarts[g]; q < groupStarts[g] + groupSizes[g]; ++q)
            facetValues[static_cast<std::size_t>(now[q])] = value;
    }
    // The words of the changed points, each term replaced once (a word met
    // again has its new term already). Unsigned wrap-around keeps the sum
    // exact.
    for (int q : changedPositions) {
        const std::size_t word = static_cast<std::size_t>(now[q]) / 2;
        const std::uint64_t term = WordTermOf(facetValues, word);
        facetSum += term - facetTerms[word];
        facetTerms[word] = term;
    }
    return true;
}

void HashTable::SetFacetFromValues(const FaceIdentity& identity) {
    facetValues.swap(values);  // `values` is refilled whole by its next use
    const std::size_t words = static_cast<std::size_t>(pointCount) / 2 + 1;
    facetTerms.resize(words);
    facetSum = 0;
    for (std::size_t i = 0; i < words; ++i) {
        facetTerms[i] = WordTermOf(facetValues, i);
        facetSum += facetTerms[i];
    }
    facetIdentity = identity;
}

void HashTable::SplitChanges(const std::vector<int>& order, const std::vector<int>& groupStarts,
                             const std::vector<int>& groupSizes, std::size_t g, const boost::dynamic_bitset<>& split,
                             int s) {
    // Only the points of group g and of the groups after it change value:
    // the split group's points take their part's number (or their position's
    // weight group when the part is a single point), and later groups are
    // renumbered by the change in the number of groups.
    changedPoints.clear();
    changedValues.clear();
    changedBefore.clear();
    const int K = groupStarts[g];
    const int L = groupSizes[g];
    const int number = static_cast<int>(g) + 1;
    const bool firstIsGroup = s > 1;
    const bool secondIsGroup = L - s > 1;
    const int firstValue = firstIsGroup ? -number : weightGroups[K];
    const int secondValue = secondIsGroup ? -(number + (firstIsGroup ? 1 : 0)) : weightGroups[K + L - 1];
    for (int bit = 0; bit < L; ++bit) {
        changedPoints.push_back(order[K + bit]);
        changedValues.push_back(split[static_cast<std::size_t>(bit)] ? firstValue : secondValue);
        changedBefore.push_back(-number);
    }
    const int shift = (firstIsGroup ? 1 : 0) + (secondIsGroup ? 1 : 0) - 1;
    for (std::size_t i = g + 1; i < groupStarts.size(); ++i) {
        const int value = -(static_cast<int>(i) + 1 + shift);
        for (int j = groupStarts[i]; j < groupStarts[i] + groupSizes[i]; ++j) {
            changedPoints.push_back(order[j]);
            changedValues.push_back(value);
            changedBefore.push_back(-(static_cast<int>(i) + 1));
        }
    }
}

FaceIdentity HashTable::SplitIdentity(const FaceIdentity& facet, const std::vector<int>& order,
                                      const std::vector<int>& groupStarts, const std::vector<int>& groupSizes,
                                      std::size_t g, const boost::dynamic_bitset<>& split, int s) {
    SplitChanges(order, groupStarts, groupSizes, g, split, s);
    FaceIdentity id = facet;
    for (std::size_t c = 0; c < changedPoints.size(); ++c) {
        const std::size_t p = static_cast<std::size_t>(changedPoints[c]);
        const std::uint64_t before = LowShare(p, changedBefore[c]);
        const std::uint64_t after = LowShare(p, changedValues[c]);
        id.low += after - before;
        id.high += HighShare(after) - HighShare(before);
    }
    return id;
}

RidgeKey HashTable::SplitKey(const std::vector<int>& order, const std::vector<int>& groupStarts,
                             const std::vector<int>& groupSizes, std::size_t g, const boost::dynamic_bitset<>& split,
                             int s) {
    SplitChanges(order, groupStarts, groupSizes, g, split, s);
    RidgeKey key;
    key.identity = facetIdentity;
    for (std::size_t c = 0; c < changedPoints.size(); ++c) {
        const std::size_t p = static_cast<std::size_t>(changedPoints[c]);
        const std::uint64_t before = LowShare(p, facetValues[p]);
        const std::uint64_t after = LowShare(p, changedValues[c]);
        key.identity.low += after - before;
        key.identity.high += HighShare(after) - HighShare(before);
    }
    // The sum changes by the new terms of the words that hold changed points,
    // less their old terms. Unsigned wrap-around keeps the result exact.
    std::uint64_t sum = facetSum;
    changedBefore.clear();
    for (std::size_t c = 0; c < changedPoints.size(); ++c) {
        changedBefore.push_back(facetValues[changedPoints[c]]);
        facetValues[changedPoints[c]] = changedValues[c];
    }
    for (std::size_t c = 0; c < changedPoints.size(); ++c) {
        const std::size_t word = static_cast<std::size_t>(changedPoints[c]) / 2;
        bool seen = false;
        for (std::size_t e = 0; e < c && !seen; ++e) seen = static_cast<std::size_t>(changedPoints[e]) / 2 == word;
        if (seen) continue;
        sum += WordTermOf(facetValues, word) - facetTerms[word];
    }
    // Restore the facet's values for the next split.
    for (std::size_t c = changedPoints.size(); c-- > 0;) facetValues[changedPoints[c]] = changedBefore[c];
    key.slot = SlotOfSum(sum);
    return key;
}

namespace {

// The value a face gives the point at `position`: its tie group's number
// when it lies in one, else its weight group.
int ValueAt(int position, const std::vector<int>& starts, const std::vector<int>& sizes,
            const std::vector<int>& weightGroups) {
    for (std::size_t g = 0; g < starts.size(); ++g) {
        if (position >= starts[g] && position < starts[g] + sizes[g]) return -static_cast<int>(g + 1);
    }
    return weightGroups[static_cast<std::size_t>(position)];
}

void AddGroupPositions(const std::vector<int>& starts, const std::vector<int>& sizes, std::vector<int>& positions) {
    for (std::size_t g = 0; g < starts.size(); ++g)
        for (int j = starts[g]; j < starts[g] + sizes[g]; ++j) positions.push_back(j);
}

}  // namespace

FaceIdentity HashTable::IdentityAfter(const FaceIdentity& identityBefore, const std::vector<int>& startsBefore,
                                      const std::vector<int>& sizesBefore,
                                      const std::vector<std::pair<int, int>>& moved, const std::vector<int>& orderAfter,
                                      const std::vector<int>& startsAfter, const std::vector<int>& sizesAfter) const {
    // Identities are sums of the shares of (point, value) over all points,
    // so they can be summed over positions as well: outside `touched` both
    // faces hold the same point with the same value there.
    touched.clear();
    AddGroupPositions(startsBefore, sizesBefore, touched);
    AddGroupPositions(startsAfter, sizesAfter, touched);
    for (const auto& m : moved) touched.push_back(m.first);
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());

    FaceIdentity id = identityBefore;
    for (int j : touched) {
        int pointBefore = orderAfter[static_cast<std::size_t>(j)];
        for (const auto& m : moved) {
            if (m.first == j) {
                pointBefore = m.second;
                break;
            }
        }
        const std::uint64_t before =
            LowShare(static_cast<std::size_t>(pointBefore), ValueAt(j, startsBefore, sizesBefore, weightGroups));
        const std::uint64_t after = LowShare(static_cast<std::size_t>(orderAfter[static_cast<std::size_t>(j)]),
                                             ValueAt(j, startsAfter, sizesAfter, weightGroups));
        id.low += after - before;
        id.high += HighShare(after) - HighShare(before);
    }
    return id;
}
