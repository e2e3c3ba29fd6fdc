#include "quorvel/identity_buckets.h"

#include <utility>

std::size_t IdentityBuckets::BucketOf(const FaceIdentity& id) const {
    // The top bits of `high`: the identities' halves are sums of well mixed
    // terms, so every bit is as good as another.
    return bucketBits == 0 ? 0 : static_cast<std::size_t>(id.high >> (64 - bucketBits));
}

void IdentityBuckets::Add(const FaceIdentity& id) {
    if (queued.capacity() < kQueue) queued.reserve(kQueue);
    queued.push_back(id);
    ++total;
    if (queued.size() >= kQueue) AddQueued();
}

void IdentityBuckets::AddQueued() const {
    if (buckets.empty()) {
        bucketBits = kFirstBits;
        buckets.resize(std::size_t{1} << bucketBits);
    }
    while (total > kMeanBucket * buckets.size()) Split();
    for (const FaceIdentity& id : queued) {
        const std::vector<FaceIdentity>& bucket = buckets[BucketOf(id)];
        if (bucket.size() < bucket.capacity()) __builtin_prefetch(bucket.data() + bucket.size(), 1);
    }
    for (const FaceIdentity& id : queued) buckets[BucketOf(id)].push_back(id);
    queued.clear();
}

void IdentityBuckets::Split() const {
    // Bucket b becomes buckets 2b and 2b + 1 (one more top bit), each made
    // with room for what it will hold at the next split, so that buckets
    // rarely grow in between; the old one goes as soon as it is split.
    std::vector<std::vector<FaceIdentity>> split(buckets.size() * 2);
    ++bucketBits;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        std::vector<FaceIdentity>& old = buckets[b];
        split[2 * b].reserve(kRoom);
        split[2 * b + 1].reserve(kRoom);
        for (const FaceIdentity& id : old) split[BucketOf(id)].push_back(id);
        old = std::vector<FaceIdentity>();
    }
    buckets = std::move(split);
}

bool IdentityBuckets::contains(const FaceIdentity& id) const {
    if (!queued.empty()) AddQueued();
    if (buckets.empty()) return false;
    for (const FaceIdentity& member : buckets[BucketOf(id)]) {
        if (member == id) return true;
    }
    return false;
}

void IdentityBuckets::clear() {
    queued = std::vector<FaceIdentity>();
    buckets = std::vector<std::vector<FaceIdentity>>();
    bucketBits = 0;
    total = 0;
}
