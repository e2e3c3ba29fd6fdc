#pragma once
#include <cstddef>
#include <vector>
#include "quorvel/face_identity.h"

// A set of identities that is mostly written and seldom read, kept in 16
// bytes an identity: the newest in a small unsorted buffer, the others in a
// few sorted runs that are merged two of a size at a time, as a binary
// counter adds. No table is ever rebuilt at twice its size, so the set
// never holds its memory twice over, beyond one merge of two runs of at
// most kLargestMerge identities.
class IdentityRuns {
public:
    // Adds an identity the set does not hold.
    void Add(const FaceIdentity& id);
    bool contains(const FaceIdentity& id) const;
    std::size_t size() const { return total; }
    // Calls visit(id) for every identity, in no particular order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (const FaceIdentity& id : recent) visit(id);
        for (const std::vector<FaceIdentity>& run : runs) {
            for (const FaceIdentity& id : run) visit(id);
        }
    }
    void clear();

private:
    static constexpr std::size_t kBuffer = 256;
    static constexpr std::size_t kLargestMerge = std::size_t{1} << 19;
    void Flush();

    std::vector<FaceIdentity> recent;
    // Sorted by (low, high); sizes never grow along the list.
    std::vector<std::vector<FaceIdentity>> runs;
    std::size_t total = 0;
};
