#pragma once
#include <cstddef>
#include <vector>
#include "quorvel/face_identity.h"

// A set of identities that is mostly written and seldom read, in about 20
// bytes an identity: buckets chosen by the identity's top bits, of some
// hundred identities each, unsorted. Additions wait in a short queue and
// go in together, their buckets' memory loaded side by side; a lookup scans
// the queue and one bucket. When the buckets fill up, each splits in two
// in turn, so the set never holds its memory twice over.
class IdentityBuckets {
public:
    // Adds an identity the set does not hold.
    void Add(const FaceIdentity& id);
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
    static constexpr std::size_t kMeanBucket = 128;
    static constexpr unsigned kFirstBits = 4;
    std::size_t BucketOf(const FaceIdentity& id) const;
    void AddQueued();
    void Split();

    std::vector<FaceIdentity> queued;
    std::vector<std::vector<FaceIdentity>> buckets;
    unsigned bucketBits = 0;
    std::size_t total = 0;
};
