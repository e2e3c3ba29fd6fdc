/*
 * Stores identities in an unsorted buffer that is sorted into a run whenever it fills, so a lookup
 * scans the buffer and then binary-searches the runs. Duplicates are kept and counted in `total`.
 */
#include "quorvel/identity_runs.h"

#include <algorithm>
#include <utility>

namespace {

bool Less(const FaceIdentity& a, const FaceIdentity& b) {
    return a.low != b.low ? a.low < b.low : a.high < b.high;
}

}  // namespace

void IdentityRuns::Add(const FaceIdentity& id) {
    if (recent.capacity() < kBuffer) recent.reserve(kBuffer);
    recent.push_back(id);
    ++total;
    if (recent.size() >= kBuffer) Flush();
}

void IdentityRuns::Flush() {
    std::sort(recent.begin(), recent.end(), Less);
    runs.emplace_back(recent.begin(), recent.end());
    recent.clear();
    // Two runs of a size become one, unless the merge would pass the limit.
    while (runs.size() >= 2) {
        std::vector<FaceIdentity>& older = runs[runs.size() - 2];
        std::vector<FaceIdentity>& newer = runs.back();
        // Run sizes cascade like a binary counter: with buffers of B, the fourth flush turns 2B,
        // B, B into 2B, 2B and then 4B, as long as kLargestMerge allows it.
        if (older.size() > newer.size() || older.size() + newer.size() > kLargestMerge) break;
        std::vector<FaceIdentity> merged(older.size() + newer.size());
        std::merge(older.begin(), older.end(), newer.begin(), newer.end(), merged.begin(), Less);
        // The pop destroys the vector behind `newer`, so the merge has to be finished first.
        runs.pop_back();
        runs.back() = std::move(merged);
    }
}

bool IdentityRuns::contains(const FaceIdentity& id) const {
    for (const FaceIdentity& r : recent) {
        if (r == id) return true;
    }
    for (const std::vector<FaceIdentity>& run : runs) {
        const auto at = std::lower_bound(run.begin(), run.end(), id, Less);
        if (at != run.end() && *at == id) return true;
    }
    return false;
}

void IdentityRuns::clear() {
    recent = std::vector<FaceIdentity>();
    runs = std::vector<std::vector<FaceIdentity>>();
    total = 0;
}
