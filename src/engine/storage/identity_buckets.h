#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "engine/storage/face_identity.h"

// A set of identities that is mostly written and seldom read, in some 18
// bytes an identity: buckets chosen by the identity's top bits, of some
// dozens of identities each, unsorted. A bucket is a chain of chunks of a
// few identities, which come from a pool of large slabs: a bucket grows by
// a chunk without copying what it holds, unused room is less than a chunk
// a bucket, and clear() gives the slabs back whole. Additions wait in a
// short queue and go in together, their chunks' memory loaded side by
// side; a lookup scans one bucket. When the buckets fill up, each splits in
// two in turn, its chunks serving the new buckets as soon as they are read,
// so the set never holds its memory twice over.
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
        for (const Bucket& bucket : buckets) {
            ForEachChunk(bucket, [&](const FaceIdentity* chunk, std::size_t count) {
                for (std::size_t k = 0; k < count; ++k) visit(chunk[k]);
                return true;
            });
        }
    }
    void clear();

private:
    static constexpr std::size_t kQueue = 256;
    static constexpr std::size_t kMeanBucket = 64;
    static constexpr unsigned kFirstBits = 4;
    // Identities per chunk, and chunks per slab.
    static constexpr std::size_t kChunk = 8;
    static constexpr unsigned kSlabBits = 9;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Bucket {
        std::uint32_t size = 0;
        std::uint32_t head = kNone;  // first chunk
        std::uint32_t tail = kNone;  // last chunk, where the next identity goes
    };

    // The top bits of `high`: the identities' halves are sums of well mixed
    // terms, so every bit is as good as another.
    std::size_t BucketOf(const FaceIdentity& id) const {
        return bucketBits == 0 ? 0 : static_cast<std::size_t>(id.high >> (64 - bucketBits));
    }
    // Chunk c's identities (the pool is mutable, as are the buckets, so that
    // a lookup can put the queued identities in).
    FaceIdentity* Chunk(std::uint32_t c) const {
        return slabs[c >> kSlabBits].data() + static_cast<std::size_t>(c & ((1u << kSlabBits) - 1)) * kChunk;
    }
    // A free chunk, from those given back or a new one.
    std::uint32_t TakeChunk() const;
    void GiveChunk(std::uint32_t c) const;
    void Append(Bucket& bucket, const FaceIdentity& id) const;
    // Calls visit(chunk, count) for the bucket's chunks in turn, until it
    // returns false.
    template <typename Visit>
    void ForEachChunk(const Bucket& bucket, Visit&& visit) const {
        std::uint32_t c = bucket.head;
        for (std::size_t left = bucket.size; left > 0; c = next[c]) {
            const std::size_t count = left < kChunk ? left : kChunk;
            if (!visit(Chunk(c), count)) return;
            left -= count;
        }
    }
    void AddQueued() const;
    void Split() const;

    mutable std::vector<FaceIdentity> queued;
    mutable std::vector<Bucket> buckets;
    mutable unsigned bucketBits = 0;
    std::size_t total = 0;
    // The pool: slabs of chunks, each chunk's successor in its bucket (or
    // among the free chunks), the first free chunk, and the chunks made.
    mutable std::vector<std::vector<FaceIdentity>> slabs;
    mutable std::vector<std::uint32_t> next;
    mutable std::uint32_t freeChunk = kNone;
    mutable std::uint32_t chunkCount = 0;
};
