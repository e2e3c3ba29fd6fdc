#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>
#include "quorvel/extreme_point.h"
#include "quorvel/process_ag.h"

namespace {

using Arrangement = std::vector<int>;

// The admissible arrangements of one tie group, which starts at position `start`.
struct TieGroup {
    int start;
    std::vector<Arrangement> arrangements;
};

}  // namespace

void ProcessAg::CalculateAllVertices() {
    ForEachFacetWithOrder([&](Facet& facet) {
        CalculateVerticesOf(facet);
        return true;
    });
}

void ProcessAg::CalculateVerticesOf(Facet& facet) const {
    facet.vertices.clear();
    // Every candidate ordering is a full ordering of the n points; a facet
    // whose order is shorter has no support point to give.
    if (pointCount < 0 || facet.order.size() < static_cast<std::size_t>(pointCount)) return;
    const int positions = std::min(static_cast<int>(facet.order.size()), static_cast<int>(weights.size()));

    std::vector<TieGroup> groups;
    const std::size_t groupCount = std::min(facet.groupStarts.size(), facet.groupSizes.size());
    for (std::size_t g = 0; g < groupCount; ++g) {
        const int s = facet.groupStarts[g];
        const int L = facet.groupSizes[g];
        // A group outside the ordering cannot be rearranged.
        if (s < 0 || L < 0 || L > positions - s) continue;
        const int e = s + L;

        // The group splits into runs of equal weight; only a strict increase
        // of the weight starts a new run.
        std::vector<int> runLengths;
        int p = s;
        for (int i = s + 1; i < e; ++i) {
            if (weights[i] > weights[i - 1]) {
                runLengths.push_back(i - p);
                p = i;
            }
        }
        runLengths.push_back(e - p);

        // Distribute the group's points over the runs, one run after the other:
        // each partial arrangement is (points placed so far, points left).
        std::vector<std::pair<Arrangement, Arrangement>> partial;
        partial.emplace_back(Arrangement{}, Arrangement(facet.order.begin() + s, facet.order.begin() + e));
        for (int runLength : runLengths) {
            std::vector<std::pair<Arrangement, Arrangement>> next;
            for (auto& [chosen, remaining] : partial) {
                for (auto& pair : SelectCombins(remaining, runLength)) {
                    Arrangement placed = chosen;
                    placed.insert(placed.end(), pair[0].begin(), pair[0].end());
                    next.emplace_back(std::move(placed), std::move(pair[1]));
                }
            }
            partial = std::move(next);
        }

        TieGroup group{s, {}};
        group.arrangements.reserve(partial.size());
        for (auto& entry : partial) group.arrangements.push_back(std::move(entry.first));
        groups.push_back(std::move(group));
    }

    // Combine the groups in every way: the first group varies slowest, the
    // last fastest, so the candidates come in the order of building the list
    // group by group. One working ordering is rewritten in place instead of
    // keeping every candidate.
    Arrangement candidate = facet.order;
    std::vector<std::size_t> choice(groups.size(), 0);
    for (const TieGroup& group : groups) {
        if (group.arrangements.empty()) return;  // no admissible arrangement, no vertex
        std::copy(group.arrangements[0].begin(), group.arrangements[0].end(), candidate.begin() + group.start);
    }
    while (true) {
        facet.vertices.emplace_back(dimension, CurrentExtremePoint(candidate));
        std::size_t g = groups.size();
        while (g > 0) {
            --g;
            TieGroup& group = groups[g];
            choice[g] = (choice[g] + 1) % group.arrangements.size();
            const Arrangement& a = group.arrangements[choice[g]];
            std::copy(a.begin(), a.end(), candidate.begin() + group.start);
            if (choice[g] != 0) break;
            if (g == 0) return;
        }
        if (groups.empty()) return;
    }
}
