#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>
#include "geometry/extreme_point.h"
#include "engine/setup/process_ag.h"
#include "vertices/vertex_progress.h"
#include "vertices/tie_records.h"
#include "vertices/vertex_scratch.h"

namespace {

using Arrangement = std::vector<int>;

// The tie groups of a facet whose ordering has `positions` usable
// positions that can be rearranged, each with its admissible arrangements,
// into scratch.groups.
void CollectTieGroups(const ProcessAg& engine, const Facet& facet, int positions, VertexScratch& scratch) {
    const std::vector<float>& weights = engine.weights;
    std::vector<TieGroup>& groups = scratch.groups;
    groups.clear();
    const std::size_t groupCount = std::min(facet.groupStarts.size(), facet.groupSizes.size());
    for (std::size_t g = 0; g < groupCount; ++g) {
        const int s = facet.groupStarts[g];
        const int L = facet.groupSizes[g];
        // A group outside the ordering cannot be rearranged.
        if (s < 0 || L < 0 || L > positions - s) continue;
        const int e = s + L;

        // The group splits into runs of equal weight; only a strict increase
        // of the weight starts a new run.
        std::vector<int>& runLengths = scratch.runLengths;
        runLengths.clear();
        int p = s;
        for (int i = s + 1; i < e; ++i) {
            if (weights[i] > weights[i - 1]) {
                runLengths.push_back(i - p);
                p = i;
            }
        }
        runLengths.push_back(e - p);

        auto known = scratch.arrangementsByRuns.find(runLengths);
        if (known == scratch.arrangementsByRuns.end()) {
            // Distribute the group's positions over the runs, one run after the
            // other: each partial arrangement is (positions placed so far,
            // positions left).
            Arrangement all(static_cast<std::size_t>(L));
            for (int i = 0; i < L; ++i) all[i] = i;
            std::vector<std::pair<Arrangement, Arrangement>> partial;
            partial.emplace_back(Arrangement{}, std::move(all));
            for (int runLength : runLengths) {
                std::vector<std::pair<Arrangement, Arrangement>> next;
                for (auto& [chosen, remaining] : partial) {
                    for (auto& pair : engine.SelectCombins(remaining, runLength)) {
                        Arrangement placed = chosen;
                        placed.insert(placed.end(), pair[0].begin(), pair[0].end());
                        next.emplace_back(std::move(placed), std::move(pair[1]));
                    }
                }
                partial = std::move(next);
            }
            std::vector<Arrangement> arrangements;
            arrangements.reserve(partial.size());
            for (auto& entry : partial) arrangements.push_back(std::move(entry.first));
            known = scratch.arrangementsByRuns.emplace(runLengths, std::move(arrangements)).first;
        }
        groups.push_back({s, &known->second});
    }
}

}  // namespace

void ProcessAg::CalculateAllVertices() {
    RecordWeightedPositions();
    VertexScratch scratch;
    const int threads = ReplayThreads();
    {
        std::vector<VertexScratch> counting(static_cast<std::size_t>(std::max(threads, 1)));
        ExpectVertices(threads,
                       [&](std::size_t thread, const Facet& facet) { return VertexCountOf(facet, counting[thread]); });
    }
    const bool recordTies = compactFacets && dimension >= 4;
    if (recordTies) {
        PlanTieRecords(finishedFacets, weights, pointCount);
    } else {
        finishedFacets.ties = std::vector<int>();
        finishedFacets.tieStarts = std::vector<std::size_t>();
    }
    if (threads > 1) {
        // Each facet's records have a room of their own: the threads write apart.
        VerticesOnThreads(threads, [this, recordTies](std::size_t i, Facet& facet, VertexScratch& own) {
            CalculateVerticesOf(i, facet, own);
            if (recordTies) RecordTies(finishedFacets, i, facet, own.groups);
        });
        return;
    }
    VertexProgress progress(*this);
    ForEachFacetWithOrder(
        [&](std::size_t i, Facet& facet) {
            CalculateVerticesOf(i, facet, scratch);
            if (recordTies) RecordTies(finishedFacets, i, facet, scratch.groups);
            return progress.FacetDone(facet.vertices.size());
        },
        true);
}

std::size_t ProcessAg::VertexCountOf(const Facet& facet, VertexScratch& scratch) const {
    if (pointCount < 0) return 0;
    CollectTieGroups(*this, facet, std::min(pointCount, static_cast<int>(weights.size())), scratch);
    std::size_t count = 1;
    for (const TieGroup& group : scratch.groups) count *= group.arrangements->size();
    return count;
}

void ProcessAg::CalculateVerticesOf(std::size_t i, Facet& facet, VertexScratch& scratch) const {
    RecycleVertices(facet, scratch.spares);
    // Every candidate ordering is a full ordering of the n points; a facet
    // whose order is shorter has no support point to give.
    if (pointCount < 0 || facet.order.size() < static_cast<std::size_t>(pointCount)) return;
    const int positions = std::min(static_cast<int>(facet.order.size()), static_cast<int>(weights.size()));

    CollectTieGroups(*this, facet, positions, scratch);
    const std::vector<TieGroup>& groups = scratch.groups;

    // Combine the groups in every way: the first group varies slowest, the
    // last fastest, so the candidates come in the order of building the list
    // group by group. One working ordering is rewritten in place instead of
    // keeping every candidate.
    Arrangement& candidate = scratch.candidate;
    candidate.assign(facet.order.begin(), facet.order.end());
    // The candidate's arrangement key follows its changes.
    std::uint64_t key = ArrangementKey(candidate);
    auto place = [&](const TieGroup& group, const Arrangement& a) {
        for (std::size_t j = 0; j < a.size(); ++j) {
            const int position = group.start + static_cast<int>(j);
            const int point = facet.order[group.start + a[j]];
            key += KeyTerm(point, position) - KeyTerm(candidate[position], position);
            candidate[position] = point;
        }
    };
    std::size_t count = 1;
    bool firstInPlace = true;
    for (const TieGroup& group : groups) {
        if (group.arrangements->empty()) return;  // no admissible arrangement, no vertex
        const Arrangement& first = group.arrangements->front();
        for (std::size_t j = 0; j < first.size(); ++j) firstInPlace = firstInPlace && first[j] == static_cast<int>(j);
        place(group, first);
        count *= group.arrangements->size();
    }
    facet.vertices.reserve(count);
    // The first arrangement of every group keeps its points where they are,
    // so the first candidate is the facet's own order, whose extreme point
    // the walk stored with it.
    const float* own = firstInPlace ? OwnVertexOf(i) : nullptr;
    std::vector<std::size_t>& choice = scratch.choice;
    choice.assign(groups.size(), 0);
    while (true) {
        ExtremePoint& vertex = AddVertex(facet, scratch.spares);
        if (own != nullptr && facet.vertices.size() == 1) {
            vertex.coordinates.assign(own, own + dimension);
        } else {
            ExtremePointInto(candidate, vertex.coordinates);
        }
        vertex.key = key;
        std::size_t g = groups.size();
        while (g > 0) {
            --g;
            const TieGroup& group = groups[g];
            choice[g] = (choice[g] + 1) % group.arrangements->size();
            place(group, (*group.arrangements)[choice[g]]);
            if (choice[g] != 0) break;
            if (g == 0) return;
        }
        if (groups.empty()) return;
    }
}
