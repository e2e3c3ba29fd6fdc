#include "engine/storage/compact_identity_set.h"

namespace {

// The identities' halves are sums of well mixed terms; the bit and the word
// come from different parts of `high`, so that one set bit stands for few
// identities.
constexpr unsigned kBitShift = 58;

}  // namespace

std::size_t CompactIdentitySet::WordOf(const FaceIdentity& id) const {
    return static_cast<std::size_t>(id.high) & (bits.size() - 1);
}

std::uint64_t CompactIdentitySet::BitOf(const FaceIdentity& id) { return std::uint64_t{1} << (id.high >> kBitShift); }

bool CompactIdentitySet::contains(const FaceIdentity& id) const {
    if (bits.empty() || (bits[WordOf(id)] & BitOf(id)) == 0) return false;
    return members.contains(id);
}

bool CompactIdentitySet::insert(const FaceIdentity& id) {
    if (contains(id)) return false;
    Add(id);
    return true;
}

void CompactIdentitySet::Add(const FaceIdentity& id) {
    if ((members.size() + 1) * kBitsPerMember > bits.size() * 64) Grow();
    bits[WordOf(id)] |= BitOf(id);
    members.Add(id);
}

void CompactIdentitySet::Grow() {
    bits.assign(bits.empty() ? kFirstWords : bits.size() * 2, 0);
    members.ForEach([&](const FaceIdentity& id) { bits[WordOf(id)] |= BitOf(id); });
}

void CompactIdentitySet::Prefetch(const FaceIdentity& id) const {
    if (!bits.empty()) __builtin_prefetch(&bits[WordOf(id)]);
}

void CompactIdentitySet::clear() {
    members.clear();
    bits = std::vector<std::uint64_t>();
}
