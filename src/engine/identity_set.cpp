/*
 * Two open-addressing hash tables with linear probing over a power-of-two slot array: one stores
 * plain membership, the other also remembers, in the kTwice bits of `high`, whether an identity
 * came more than once. An all-zero key marks an empty slot, so the all-zero identity is tracked
 * outside the array. Both grow before they pass half full, which guarantees that a probe meets an
 * empty slot and ends.
 */
#include "quorvel/identity_set.h"

namespace {

bool IsEmpty(const FaceIdentity& id) { return id.low == 0 && id.high == 0; }

std::size_t HomeSlot(const FaceIdentity& id, std::size_t mask) {
    return static_cast<std::size_t>(id.low ^ (id.high >> 7)) & mask;
}

}  // namespace

// Needs a non-empty table: with no slots the mask would wrap to all ones. Returns the slot holding
// the identity or the empty slot where it belongs.
std::size_t IdentitySet::Find(const FaceIdentity& id) const {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = HomeSlot(id, mask);
    while (!IsEmpty(slots[i]) && !(slots[i] == id)) i = (i + 1) & mask;
    return i;
}

void IdentitySet::Grow() {
    std::vector<FaceIdentity> old = std::move(slots);
    slots.assign(old.empty() ? 1024 : old.size() * 2, FaceIdentity{});
    for (const FaceIdentity& id : old) {
        if (!IsEmpty(id)) slots[Find(id)] = id;
    }
}

bool IdentitySet::insert(const FaceIdentity& id) {
    if (IsEmpty(id)) {
        const bool added = !hasEmptyKey;
        hasEmptyKey = true;
        return added;
    }
    // At 1024 slots the 512th identity still fits (2 * 512 = 1024), and the 513th doubles the
    // table first.
    if (2 * (count + 1) > slots.size()) Grow();
    const std::size_t i = Find(id);
    if (!IsEmpty(slots[i])) return false;
    slots[i] = id;
    ++count;
    return true;
}

bool IdentitySet::contains(const FaceIdentity& id) const {
    if (IsEmpty(id)) return hasEmptyKey;
    if (slots.empty()) return false;
    return !IsEmpty(slots[Find(id)]);
}

void IdentitySet::clear() {
    slots.clear();
    count = 0;
    hasEmptyKey = false;
}

void IdentitySet::Prefetch(const FaceIdentity& id) const {
    if (slots.empty()) return;
    __builtin_prefetch(&slots[HomeSlot(id, slots.size() - 1)]);
}

std::size_t IdentityTally::Find(std::uint64_t low, std::uint64_t high) const {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = HomeSlot(FaceIdentity{low, high}, mask);
    while (true) {
        const FaceIdentity& s = slots[i];
        const std::uint64_t sHigh = s.high & ~kTwice;
        if ((s.low == low && sHigh == high) || (s.low == 0 && sHigh == 0)) return i;
        i = (i + 1) & mask;
    }
}

void IdentityTally::Grow() {
    std::vector<FaceIdentity> old = std::move(slots);
    slots.assign(old.empty() ? 1024 : old.size() * 2, FaceIdentity{});
    for (const FaceIdentity& s : old) {
        const std::uint64_t high = s.high & ~kTwice;
        if (s.low != 0 || high != 0) slots[Find(s.low, high)] = s;
    }
}

void IdentityTally::Register(const FaceIdentity& id) {
    // The kTwice bits are cut from the key here and in the lookups, so two identities that differ
    // only there count as one.
    const std::uint64_t high = id.high & ~kTwice;
    if (id.low == 0 && high == 0) {
        emptyKeyCount = emptyKeyCount > 0 ? 2 : 1;
        return;
    }
    if (!slots.empty()) {
        FaceIdentity& s = slots[Find(id.low, high)];
        if (s.low != 0 || (s.high & ~kTwice) != 0) {
            s.high |= kTwice;
            return;
        }
    }
    if (2 * (count + 1) > slots.size()) Grow();
    // Searched afresh, because Grow may have moved the entries.
    slots[Find(id.low, high)] = FaceIdentity{id.low, high};
    ++count;
}

bool IdentityTally::SeenTwice(const FaceIdentity& id) const {
    const std::uint64_t high = id.high & ~kTwice;
    if (id.low == 0 && high == 0) return emptyKeyCount > 1;
    if (slots.empty()) return false;
    // For an unknown identity Find stops at an empty slot, whose kTwice bits are clear, so the
    // answer is false.
    return (slots[Find(id.low, high)].high & kTwice) != 0;
}

void IdentityTally::Prefetch(const FaceIdentity& id) const {
    if (slots.empty()) return;
    __builtin_prefetch(&slots[HomeSlot(FaceIdentity{id.low, id.high & ~kTwice}, slots.size() - 1)]);
}

void IdentityTally::clear() {
    slots.clear();
    count = 0;
    emptyKeyCount = 0;
}
