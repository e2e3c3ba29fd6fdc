#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "engine/storage/face_identity.h"
#include "engine/storage/identity_buckets.h"

// A set of identities for questions whose answer is nearly always no, as
// whether the facet a crossing reached is known already: a bit per
// identity's hash, in a table of some 32 bits per member, answers most of
// them alone, and only when the bit is set are the members themselves
// searched. Some 22 to 26 bytes a member, and no table rebuilt at twice
// its size.
class CompactIdentitySet {
public:
    // True when the identity was not known before.
    bool insert(const FaceIdentity& id);
    bool contains(const FaceIdentity& id) const;
    // Starts loading the bit an identity maps to.
    void Prefetch(const FaceIdentity& id) const;
    std::size_t size() const { return members.size(); }
    void clear();

private:
    // Adds an identity the set does not hold.
    void Add(const FaceIdentity& id);
    static constexpr std::size_t kBitsPerMember = 32;
    static constexpr std::size_t kFirstWords = 64;
    std::size_t WordOf(const FaceIdentity& id) const;
    static std::uint64_t BitOf(const FaceIdentity& id);
    void Grow();

    IdentityBuckets members;
    std::vector<std::uint64_t> bits;
};
