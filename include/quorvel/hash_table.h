#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>
#include <boost/dynamic_bitset.hpp>
#include "quorvel/kface.h"

// Exact identity of a ridge or facet: a 128-bit fingerprint of the value of
// every point (minus its tie group's number, or its position's weight group).
struct FaceIdentity {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const FaceIdentity& o) const { return low == o.low && high == o.high; }
};

struct FaceIdentityHash {
    std::size_t operator()(const FaceIdentity& id) const { return static_cast<std::size_t>(id.low ^ (id.high * 0x9E3779B97F4A7C15ull)); }
};

// Tells the walk whether one facet or two have registered a ridge. Slot bits
// answer quickly; the exact identities behind them keep two different ridges
// that share a slot apart.
class HashTable {
public:
    int pointCount;
    std::uint32_t slotCount;
    std::vector<float> weights;
    std::vector<int> weightGroups;
    boost::dynamic_bitset<> seenOnce;
    boost::dynamic_bitset<> seenTwice;

    explicit HashTable(int pointCount);
    ~HashTable();

    std::uint32_t Slot(const kFace& face) const;
    void Register(const kFace& face);
    bool SeenTwice(const kFace& face) const;
    // The slot bit alone, which two different ridges may share.
    bool SlotSeenTwice(const kFace& face) const;

    // The exact identity of a face's value sequence.
    FaceIdentity Identity(const kFace& face) const;

    // The same for a face given by its order and tie groups.
    void Register(const std::vector<int>& order, const std::vector<int>& groupStarts, const std::vector<int>& groupSizes);
    bool SeenTwice(const std::vector<int>& order, const std::vector<int>& groupStarts,
                   const std::vector<int>& groupSizes) const;
    bool SlotSeenTwice(const std::vector<int>& order, const std::vector<int>& groupStarts,
                       const std::vector<int>& groupSizes) const;
    FaceIdentity Identity(const std::vector<int>& order, const std::vector<int>& groupStarts,
                          const std::vector<int>& groupSizes) const;

    // Forgets every mark, for a new walk over the same points and weights.
    void ClearMarks();

private:
    // The value of every point for a face, in `values`.
    void FillValues(const std::vector<int>& order, const std::vector<int>& groupStarts,
                    const std::vector<int>& groupSizes) const;
    std::uint32_t SlotOfValues() const;
    FaceIdentity IdentityOfValues() const;

    mutable std::vector<int> values;
    std::unordered_set<FaceIdentity, FaceIdentityHash> registeredOnce;
    std::unordered_set<FaceIdentity, FaceIdentityHash> registeredTwice;
};
