#pragma once
#include <cstdint>
#include <vector>

// Exact identity of a ridge or facet: a 128-bit fingerprint of the value of
// every point (minus its tie group's number, or its position's weight group).
struct FaceIdentity {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const FaceIdentity& o) const { return low == o.low && high == o.high; }
};

// A set of identities with open addressing: the walk inserts a few per
// facet, so the set stays flat in memory and allocates only when it grows.
class IdentitySet {
public:
    // True when the identity was not in the set before.
    bool insert(const FaceIdentity& id);
    bool contains(const FaceIdentity& id) const;
    // Starts loading the memory where the identity would be found, so that
    // a later insert or contains does not wait for it.
    void Prefetch(const FaceIdentity& id) const;
    std::size_t size() const { return count + (hasEmptyKey ? 1 : 0); }
    void clear();

private:
    void Grow();
    std::size_t Find(const FaceIdentity& id) const;

    // The all-zero identity marks a free slot; it is kept aside when it occurs.
    std::vector<FaceIdentity> slots;
    std::size_t count = 0;
    bool hasEmptyKey = false;
};

// How many times each identity has been registered, up to two, in one flat
// table: the walk registers each ridge once from each of its facets and
// asks whether both have come, so one probe answers both. The count is kept
// in the top bit of a stored identity's high word, which the comparison
// leaves out: identities that differ only there count as one, a chance of
// 2^-127 per pair.
class IdentityTally {
public:
    // Counts one more registration of id (two stays two).
    void Register(const FaceIdentity& id);
    bool SeenTwice(const FaceIdentity& id) const;
    void Prefetch(const FaceIdentity& id) const;
    std::size_t size() const { return count + (emptyKeyCount > 0 ? 1 : 0); }
    void clear();

private:
    static constexpr std::uint64_t kTwice = 1ull << 63;
    void Grow();
    std::size_t Find(std::uint64_t low, std::uint64_t high) const;

    // An all-zero key (identity without its top bit) marks a free slot; that
    // identity's count is kept aside.
    std::vector<FaceIdentity> slots;
    std::size_t count = 0;
    int emptyKeyCount = 0;
};
