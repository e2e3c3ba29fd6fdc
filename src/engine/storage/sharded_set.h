#pragma once
// A set of face identities shared by several threads, split into shards of
// their own lock, so that threads rarely wait for one another. `Set` is the
// one-threaded set each shard holds (CompactIdentitySet, IdentityTally).
#include <cstddef>
#include <mutex>
#include <vector>
#include "engine/storage/face_identity.h"

template <typename Set>
class ShardedSet {
public:
    static constexpr std::size_t kShardCount = 256;

    // Calls act(set) with the shard that holds `id`, under its lock, and
    // returns what act returns.
    template <typename Act>
    auto With(const FaceIdentity& id, Act&& act) {
        Shard& s = shards_[ShardOf(id)];
        std::lock_guard<std::mutex> lock(s.mutex);
        return act(s.set);
    }

    // Calls act(set) for every shard, without the locks: for setting the
    // shards up before the threads start.
    template <typename Act>
    void ForEachShard(Act&& act) {
        for (Shard& s : shards_) act(s.set);
    }

    // Frees every shard's memory; the set is then unusable.
    void Release() { shards_ = std::vector<Shard>(); }

private:
    static std::size_t ShardOf(const FaceIdentity& id) {
        // The top bits of a product, so that a shard's members spread over
        // the whole range of the bits the sets themselves hash on.
        return static_cast<std::size_t>(((id.high ^ (id.low >> 7)) * 0x9E3779B97F4A7C15ull) >> 56) % kShardCount;
    }

    struct alignas(64) Shard {
        std::mutex mutex;
        Set set;
    };
    std::vector<Shard> shards_ = std::vector<Shard>(kShardCount);
};
