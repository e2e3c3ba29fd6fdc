/*
 * Keeps identities in chains of fixed-size chunks, one chain per bucket. Add only queues; a full
 * queue or a lookup runs AddQueued, which makes or doubles the buckets and then appends, so even
 * the const lookup can rewrite the buckets and the pool. Chunks are named by index, and relinking
 * `next` moves them between chains and the free list.
 */
#include "engine/storage/identity_buckets.h"

#include <utility>

std::uint32_t IdentityBuckets::TakeChunk() const {
    if (freeChunk != kNone) {
        const std::uint32_t c = freeChunk;
        freeChunk = next[c];
        return c;
    }
    // True when every slab is used up: chunk 512 gives 512 >> 9 = 1 with one slab present. Adding
    // a slab leaves existing chunks in place, so Split can read one while Append takes others.
    if ((chunkCount >> kSlabBits) == slabs.size()) {
        slabs.emplace_back(kChunk << kSlabBits);
    }
    next.push_back(kNone);
    return chunkCount++;
}

void IdentityBuckets::GiveChunk(std::uint32_t c) const {
    next[c] = freeChunk;
    freeChunk = c;
}

void IdentityBuckets::Append(Bucket& bucket, const FaceIdentity& id) const {
    // Zero for an empty bucket and for a full tail alike: size 16 starts a third chunk, size 17
    // writes index 1 of it.
    const std::size_t at = bucket.size % kChunk;
    if (at == 0) {
        const std::uint32_t c = TakeChunk();
        next[c] = kNone;
        if (bucket.size == 0) {
            bucket.head = c;
        } else {
            next[bucket.tail] = c;
        }
        bucket.tail = c;
    }
    Chunk(bucket.tail)[at] = id;
    ++bucket.size;
}

void IdentityBuckets::Add(const FaceIdentity& id) {
    if (queued.capacity() < kQueue) queued.reserve(kQueue);
    queued.push_back(id);
    ++total;
    if (queued.size() >= kQueue) AddQueued();
}

// `total` already counts the queue, so buckets double before anything is appended: 16 buckets
// serve up to 1024 identities, and 1280 makes 32.
void IdentityBuckets::AddQueued() const {
    if (buckets.empty()) {
        bucketBits = kFirstBits;
        buckets.resize(std::size_t{1} << bucketBits);
    }
    while (total > kMeanBucket * buckets.size()) Split();
    for (const FaceIdentity& id : queued) {
        const Bucket& bucket = buckets[BucketOf(id)];
        const std::size_t at = bucket.size % kChunk;
        if (at != 0) __builtin_prefetch(Chunk(bucket.tail) + at, 1);
    }
    for (const FaceIdentity& id : queued) Append(buckets[BucketOf(id)], id);
    queued.clear();
}

void IdentityBuckets::Split() const {
    // Bucket b becomes buckets 2b and 2b + 1 (one more top bit). Each chunk
    // of the old bucket is given back once read, and serves the new ones.
    std::vector<Bucket> split(buckets.size() * 2);
    ++bucketBits;
    for (const Bucket& old : buckets) {
        std::uint32_t c = old.head;
        for (std::size_t left = old.size; left > 0;) {
            const std::size_t count = left < kChunk ? left : kChunk;
            const FaceIdentity* chunk = Chunk(c);
            for (std::size_t k = 0; k < count; ++k) Append(split[BucketOf(chunk[k])], chunk[k]);
            left -= count;
            // The successor is read before GiveChunk overwrites next[c], and the chunk is freed
            // only after its copying, since Append may refill it at once.
            const std::uint32_t read = c;
            c = next[c];
            GiveChunk(read);
        }
    }
    buckets = std::move(split);
}

bool IdentityBuckets::contains(const FaceIdentity& id) const {
    if (!queued.empty()) AddQueued();
    if (buckets.empty()) return false;
    bool found = false;
    ForEachChunk(buckets[BucketOf(id)], [&](const FaceIdentity* chunk, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            if (chunk[k] == id) found = true;
        }
        return !found;
    });
    return found;
}

void IdentityBuckets::clear() {
    queued = std::vector<FaceIdentity>();
    buckets = std::vector<Bucket>();
    bucketBits = 0;
    total = 0;
    slabs = std::vector<std::vector<FaceIdentity>>();
    next = std::vector<std::uint32_t>();
    freeChunk = kNone;
    chunkCount = 0;
}
