#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "quorvel/face_identity.h"
#include "quorvel/identity_runs.h"

// The identities of the facets a walk has found. Every crossing asks about
// the facet it reaches, which is nearly always new; a bit per identity's
// hash, in a table of some 32 bits per member, answers most of those
// questions alone, and only when the bit is set are the members themselves
// (16 bytes each, in sorted runs) searched.
class KnownFacets {
public:
    // True when the identity was not known before.
    bool insert(const FaceIdentity& id);
    bool contains(const FaceIdentity& id) const;
    // Starts loading the bit an identity maps to.
    void Prefetch(const FaceIdentity& id) const;
    std::size_t size() const { return members.size(); }
    void clear();

private:
    static constexpr std::size_t kBitsPerMember = 32;
    static constexpr std::size_t kFirstWords = 64;
    std::size_t WordOf(const FaceIdentity& id) const;
    static std::uint64_t BitOf(const FaceIdentity& id);
    void Grow();

    IdentityRuns members;
    std::vector<std::uint64_t> bits;
};
