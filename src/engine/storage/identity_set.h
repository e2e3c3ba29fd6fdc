#pragma once
#include <cstdint>
#include <vector>
#include "engine/storage/face_identity.h"
#include "engine/storage/identity_buckets.h"

// A set of identities with open addressing: the walk inserts a few per
// facet, so the set stays flat in memory and allocates only when it grows.
class IdentitySet {
public:
    // True when the identity was not in the set before.
    bool insert(const FaceIdentity& id);
    // True when the identity was in the set.
    bool erase(const FaceIdentity& id);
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

// How many times each identity has been registered, up to two. The walk
// registers each ridge once from each of its two facets and asks whether
// both have come; a ridge registered twice is settled for good. So the
// identities registered once, the open ridges along the walk's front, are
// kept apart in a small set that stays in the cache, and the settled ones
// in a compact set that is mostly written and rarely read.
//
// A walk over a region's facets registers each ridge from its two facets
// and from no third, so it need not keep the settled ones at all: with
// KeepSettled(false) a ridge registered twice is forgotten, and a further
// registration counts as a first one again. SeenTwice then says whether an
// identity is not open, which answers for identities registered before.
class IdentityTally {
public:
    void KeepSettled(bool keep) { keepSettled = keep; }
    bool KeepsSettled() const { return keepSettled; }
    // Counts one more registration of id (two stays two). `mayBeTwice` false
    // tells that id has not been registered twice before, so the settled
    // set need not be read.
    void Register(const FaceIdentity& id, bool mayBeTwice = true);
    bool SeenTwice(const FaceIdentity& id) const;
    // The same for an identity known to have been registered.
    bool SeenTwiceOnceRegistered(const FaceIdentity& id) const { return !once.contains(id); }
    void Prefetch(const FaceIdentity& id) const { once.Prefetch(id); }
    std::size_t size() const { return once.size() + twice.size(); }
    void clear();

private:
    IdentitySet once;
    IdentityBuckets twice;
    bool keepSettled = true;
};
