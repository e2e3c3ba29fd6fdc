#pragma once
#include <cstddef>
#include <vector>
#include "quorvel/face_identity.h"

// A set of identities that is mostly written and seldom read, in 20 to 40
// bytes an identity: buckets chosen by the identity's top bits, of some
// dozens of identities each, unsorted. Additions wait in a short queue and
// go in together, their buckets' memory loaded side by side; a lookup scans
// one bucket. When the buckets fill up, each splits in two in turn, so the
// set never holds its memory twice over.
class IdentityBuckets {
public:
    // Adds an identity the set does not hold.
    void Add(const FaceIdentity& id);
    // Puts the queued identities in first: lookups come in runs when they come.
    bool contains(const FaceIdentity& id) const;
    std::size_t size() const { return total; }
    // Calls visit(id) for every identity, in no particular order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (const FaceIdentity& id : queued) visit(id);
        for (const std::vector<FaceIdentity>& bucket : buckets) {
            for (const FaceIdentity& id : bucket) visit(id);
        }
    }
    void clear();

private:
    static constexpr std::size_t kQueue = 256;
    static constexpr std::size_t kMeanBucket = 64;
    // A bucket's room after a split: its share at the next split, with some
    // three standard deviations to spare.
    static constexpr std::size_t kRoom = kMeanBucket + kMeanBucket / 4;
    static constexpr unsigned kFirstBits = 4;
    std::size_t BucketOf(const FaceIdentity& id) const;
    void AddQueued() const;
    void Split() const;

    mutable std::vector<FaceIdentity> queued;
    mutable std::vector<std::vector<FaceIdentity>> buckets;
    mutable unsigned bucketBits = 0;
    std::size_t total = 0;
};
