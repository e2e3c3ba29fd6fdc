/*
 * An open-addressing set with linear probing, and a tally built on it. Inserting keeps at least
 * half the slots free, so a probe ends at a match or a free slot, and erasing closes the gap it
 * makes. The tally takes an identity out of `once` at its second registration and, if settled ones
 * are kept, puts it in `twice`.
 */
#include "engine/storage/identity_set.h"

namespace {

bool IsEmpty(const FaceIdentity& id) { return id.low == 0 && id.high == 0; }

std::size_t HomeSlot(const FaceIdentity& id, std::size_t mask) {
    return static_cast<std::size_t>(id.low ^ (id.high >> 7)) & mask;
}

}  // namespace

// Needs a non-empty table and a nonzero id, which callers check first. The mask works because
// sizes start at 1024 and double.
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
    // 1024 slots take 512 entries; the next insert doubles them, even for a duplicate, as this
    // precedes the lookup.
    if (2 * (count + 1) > slots.size()) Grow();
    const std::size_t i = Find(id);
    if (!IsEmpty(slots[i])) return false;
    slots[i] = id;
    ++count;
    return true;
}

bool IdentitySet::erase(const FaceIdentity& id) {
    if (IsEmpty(id)) {
        const bool erased = hasEmptyKey;
        hasEmptyKey = false;
        return erased;
    }
    if (slots.empty()) return false;
    const std::size_t mask = slots.size() - 1;
    std::size_t hole = Find(id);
    if (IsEmpty(slots[hole])) return false;
    // Moves back every later entry of the run that the hole would cut off
    // from its home slot, so that every entry stays reachable.
    for (std::size_t j = (hole + 1) & mask; !IsEmpty(slots[j]); j = (j + 1) & mask) {
        const std::size_t home = HomeSlot(slots[j], mask);
        // An entry stays if its home lies cyclically after the hole, up to j. With hole 5 and j 7,
        // home 6 stays and home 5 moves; with hole 1022 and j 1, home 1023 stays.
        const bool homeAfterHole = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (homeAfterHole) continue;
        slots[hole] = slots[j];
        hole = j;
    }
    slots[hole] = FaceIdentity{};
    --count;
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

void IdentityTally::Register(const FaceIdentity& id, bool mayBeTwice) {
    // Erasing finds and removes in one step, so `twice` receives an id that has just left `once`.
    if (once.erase(id)) {
        if (keepSettled) twice.Add(id);
        return;
    }
    // Not among those registered once: registered twice before, or never.
    if (keepSettled && mayBeTwice && twice.contains(id)) return;
    once.insert(id);
}

bool IdentityTally::SeenTwice(const FaceIdentity& id) const {
    if (once.contains(id)) return false;
    // Without settled identities, not being open is the whole answer, so an id never registered
    // also gives true.
    return !keepSettled || twice.contains(id);
}

void IdentityTally::clear() {
    once.clear();
    twice.clear();
}
