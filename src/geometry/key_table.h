#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel::detail {

// A 32-bit value for each non-zero 64-bit key (an arrangement key of vertex
// entries), in an open-addressing table at most three quarters full: 12
// bytes a slot. Key 0 is the empty slot and is never stored.
class KeyTable {
public:
    static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

    explicit KeyTable(std::size_t expected) {
        std::size_t slots = 16;
        while (3 * slots < 4 * expected) slots *= 2;
        keys_.assign(slots, 0);
        values_.assign(slots, kNone);
    }

    // The key's value; kNone for a key not stored.
    std::uint32_t Find(std::uint64_t key) const { return values_[Slot(key)]; }

    // The key's value, kNone when the key was not stored yet (it is now).
    std::uint32_t& At(std::uint64_t key) {
        std::size_t s = Slot(key);
        if (keys_[s] == key) return values_[s];
        if (4 * (count_ + 1) > 3 * keys_.size()) {
            Grow();
            s = Slot(key);
        }
        keys_[s] = key;
        ++count_;
        return values_[s];
    }

private:
    // The slot of the key, or the empty one where it would go.
    std::size_t Slot(std::uint64_t key) const {
        const std::size_t mask = keys_.size() - 1;
        std::size_t s = static_cast<std::size_t>(key ^ key >> 31) & mask;
        while (keys_[s] != 0 && keys_[s] != key) s = (s + 1) & mask;
        return s;
    }

    void Grow() {
        std::vector<std::uint64_t> oldKeys(2 * keys_.size(), 0);
        std::vector<std::uint32_t> oldValues(2 * values_.size(), kNone);
        oldKeys.swap(keys_);
        oldValues.swap(values_);
        for (std::size_t t = 0; t < oldKeys.size(); ++t) {
            if (oldKeys[t] == 0) continue;
            const std::size_t u = Slot(oldKeys[t]);
            keys_[u] = oldKeys[t];
            values_[u] = oldValues[t];
        }
    }

    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> values_;
    std::size_t count_ = 0;
};

}  // namespace quorvel::detail
