#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include <boost/dynamic_bitset.hpp>
#include "engine/storage/identity_set.h"
#include "geometry/kface.h"
#include "engine/storage/zero_mapped_allocator.h"
#include "quorvel/export.h"

// What the table keeps of a ridge: its slot and its exact identity.
struct RidgeKey {
    std::uint32_t slot = 0;
    FaceIdentity identity;
};

// Tells the walk whether one facet or two have registered a ridge. Every
// registration marks the ridge's slot bits and counts its exact identity;
// SeenTwice answers from the identity's count, so two different ridges that
// share a slot are kept apart, and SlotSeenTwice from the slot bit alone.
class QUORVEL_API HashTable {
public:
    // The slot bits take memory as they are written (see MarkSlot): a small
    // walk pays for the few pages it marks, not for the whole table. They are
    // written by Register alone, which takes a page it has not marked yet
    // for all zero.
    using SlotBits = boost::dynamic_bitset<unsigned long, ZeroMappedAllocator<unsigned long>>;

    int pointCount;
    std::uint32_t slotCount;
    std::vector<float> weights;
    std::vector<int> weightGroups;
    SlotBits seenOnce;
    SlotBits seenTwice;

    explicit HashTable(int pointCount);
    ~HashTable();

    std::uint32_t Slot(const kFace& face) const;
    void Register(const kFace& face);
    bool SeenTwice(const kFace& face) const;
    // The slot bit alone, which two different ridges may share.
    bool SlotSeenTwice(const kFace& face) const;

    // The exact identity of a face's value sequence.
    FaceIdentity Identity(const kFace& face) const;

    // The identity of a face given by its order and tie groups.
    FaceIdentity Identity(const std::vector<int>& order, const std::vector<int>& groupStarts,
                          const std::vector<int>& groupSizes) const;

    // Whether the identities of ridges registered twice are kept (they are
    // by default). A walk, whose ridges are each registered by two facets
    // only, drops them, and asks about open ridges alone
    // (SeenTwiceOnceRegistered); SeenTwice then tells a ridge registered
    // before whether it is still open.
    void KeepSettledRidges(bool keep) { registered.KeepSettled(keep); }

    // Forgets every mark, for a new walk over the same points and weights.
    void ClearMarks();
    // Frees the memory of the ridge identities and of the slot bits, for a
    // walk that has ended: no mark is then known (the bit sets are empty).
    // ClearMarks makes the table ready again.
    void ReleaseMarks();
    bool MarksReleased() const { return marksReleased; }

    // The key of a face, and marks by key.
    RidgeKey KeyOf(const std::vector<int>& order, const std::vector<int>& groupStarts,
                   const std::vector<int>& groupSizes) const;
    void Register(const RidgeKey& key);
    // Registers every key, as Register(key) in turn: the slot bits of all
    // first, so that their loads overlap, then the identities.
    void Register(const std::vector<RidgeKey>& keys);
    bool SeenTwice(const RidgeKey& key) const;
    // SeenTwice for a key registered before (the walk asks only about the
    // ridges a facet registered at its first visit): cheaper, as only the
    // ridges registered once need to be looked at.
    bool SeenTwiceOnceRegistered(const RidgeKey& key) const;
    // Starts loading the counts of several keys before they are registered
    // or asked about one by one: their memory then arrives side by side
    // instead of one wait after another.
    void Prefetch(const std::vector<RidgeKey>& keys) const;
    bool SlotSeenTwice(const RidgeKey& key) const;

    // Keys of the ridges of one facet, each obtained from the facet's values
    // by changing only the values of its tied points: SetFacet once, then
    // SplitKey for the split `split` (s bits set) of the facet's group g.
    void SetFacet(const std::vector<int>& order, const std::vector<int>& groupStarts,
                  const std::vector<int>& groupSizes);
    // The same for a facet whose identity is known already.
    void SetFacet(const std::vector<int>& order, const std::vector<int>& groupStarts,
                  const std::vector<int>& groupSizes, const FaceIdentity& identity);
    RidgeKey SplitKey(const std::vector<int>& order, const std::vector<int>& groupStarts,
                      const std::vector<int>& groupSizes, std::size_t g, const boost::dynamic_bitset<>& split, int s);
    // The identity alone of SplitKey's ridge, for a facet of identity
    // `facet`, without SetFacet: only the values of the facet's tied points
    // change, and those are their groups' numbers.
    FaceIdentity SplitIdentity(const FaceIdentity& facet, const std::vector<int>& order,
                               const std::vector<int>& groupStarts, const std::vector<int>& groupSizes, std::size_t g,
                               const boost::dynamic_bitset<>& split, int s);

    // The identity of a face `after` reached from a face `before` of known
    // identity by exchanging the points at some positions and changing tie
    // groups: `moved` holds each exchanged position with the point `before`
    // had there. Only the positions in a tie group of either face or among
    // the moved ones can change value, so the identity is updated there
    // alone; it equals Identity(after.order, after's groups).
    FaceIdentity IdentityAfter(const FaceIdentity& identityBefore, const std::vector<int>& startsBefore,
                               const std::vector<int>& sizesBefore, const std::vector<std::pair<int, int>>& moved,
                               const std::vector<int>& orderAfter, const std::vector<int>& startsAfter,
                               const std::vector<int>& sizesAfter) const;

private:
    // The value of every point for a face, in `values`.
    void FillValues(const std::vector<int>& order, const std::vector<int>& groupStarts,
                    const std::vector<int>& groupSizes) const;
    std::uint32_t SlotOfValues() const;
    // The facet of SetFacet from `values`, just filled for it.
    void SetFacetFromValues(const FaceIdentity& identity);
    // The facet of SetFacet from the last one's values, terms and sum,
    // changed where the two differ; false (nothing changed) when there is
    // no last facet or the two differ in many places.
    bool SetFacetFromLast(const std::vector<int>& order, const std::vector<int>& groupStarts,
                          const std::vector<int>& groupSizes);
    // The points a split of group g changes and their values after it, into
    // changedPoints and changedValues, and their values before it (their
    // groups' numbers) into changedBefore.
    void SplitChanges(const std::vector<int>& order, const std::vector<int>& groupStarts,
                      const std::vector<int>& groupSizes, std::size_t g, const boost::dynamic_bitset<>& split, int s);
    // Keeps the facet's order and groups for the next SetFacetFromLast.
    void RememberFacet(const std::vector<int>& order, const std::vector<int>& groupStarts,
                       const std::vector<int>& groupSizes);
    // Marks a registration in the slot bits; whether the slot's second bit
    // was set before.
    bool MarkSlot(std::uint32_t slot);
    // Before a slot bit is first read, its page is written: a page first
    // read is mapped as a shared zero page and faults again when written.
    // A mark writes the same page of both bit sets, so one bit per page
    // tells which pages of both were written.
    static constexpr std::size_t kBitsPerPage = 4096 * 8;
    void WritePagesOf(std::uint32_t slot);
    // New bit sets, all zero, of which no page is written yet.
    void MakeSlotBits();
    std::vector<std::uint64_t> writtenPages;
    // The slot of a word sum: (sum mod 2^31 - 1) mod slotCount.
    std::uint32_t SlotOfSum(std::uint64_t sum) const;
    FaceIdentity IdentityOfValues() const;

    mutable std::vector<int> values;
    // The facet of SetFacet: its values, the sum term of every word, the sum
    // and the identity.
    std::vector<int> facetValues;
    std::vector<std::uint64_t> facetTerms;
    std::uint64_t facetSum = 0;
    FaceIdentity facetIdentity;
    // The order and tie groups of the facet of the last SetFacet, and the
    // positions where the next one differs.
    std::vector<int> lastOrder;
    std::vector<int> lastStarts;
    std::vector<int> lastSizes;
    std::vector<int> changedPositions;
    std::vector<int> changedPoints;
    std::vector<int> changedValues;
    std::vector<int> changedBefore;
    mutable std::vector<int> touched;
    // How often each ridge identity was registered; whether a key's slot bit
    // for two registrations was set before it, for the keys registered
    // together; whether the identities were freed after a walk.
    IdentityTally registered;
    std::vector<char> mayBeTwice;
    bool marksReleased = false;
};
