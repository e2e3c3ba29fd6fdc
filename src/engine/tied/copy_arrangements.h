#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

// Calls visit(arranged) for every arrangement of a face's tie groups in
// which the copies of each point (points with one `firstCopy`) stay
// together: the distinct points of each group (K, L) in every order, each
// over as many consecutive positions as it has copies, every group's
// orders combined with every other's. These include every vertex of the
// face: along a direction within the face the copies of a point project
// equally, so they are consecutive in its order. `arranged` differs from
// `order` only within the groups. False, with nothing visited, when there
// would be more than `largest` arrangements.
template <typename Visit>
bool ForEachCopyArrangement(const std::vector<int>& order, const std::vector<int>& groupStarts,
                            const std::vector<int>& groupSizes, const std::vector<int>& firstCopy,
                            std::size_t largest, Visit&& visit) {
    const std::size_t groups = groupStarts.size();
    // Each group's distinct points, each with its copies, as met in order.
    std::vector<std::vector<std::vector<int>>> units(groups);
    std::size_t count = 1;
    for (std::size_t g = 0; g < groups; ++g) {
        for (int q = groupStarts[g]; q < groupStarts[g] + groupSizes[g]; ++q) {
            const int p = order[static_cast<std::size_t>(q)];
            std::vector<int>* same = nullptr;
            for (auto& unit : units[g])
                if (firstCopy[static_cast<std::size_t>(unit.front())] == firstCopy[static_cast<std::size_t>(p)])
                    same = &unit;
            if (same != nullptr) {
                same->push_back(p);
            } else {
                units[g].push_back({p});
            }
        }
        for (std::size_t k = 2; k <= units[g].size() && count <= largest; ++k) count *= k;
    }
    if (count > largest) return false;
    // Groups of one distinct point (copies only) have one order: the
    // odometer runs over the others.
    std::vector<std::size_t> active;
    for (std::size_t g = 0; g < groups; ++g)
        if (units[g].size() > 1) active.push_back(g);
    std::vector<int> arranged(order);
    std::vector<std::vector<std::size_t>> picks(groups);
    auto lay = [&](std::size_t g) {
        int q = groupStarts[g];
        for (std::size_t u : picks[g])
            for (int p : units[g][u]) arranged[static_cast<std::size_t>(q++)] = p;
    };
    for (std::size_t g : active) {
        picks[g].resize(units[g].size());
        for (std::size_t u = 0; u < picks[g].size(); ++u) picks[g][u] = u;
        lay(g);
    }
    // Odometer over the groups' orders, the last group fastest.
    while (true) {
        visit(static_cast<const std::vector<int>&>(arranged));
        std::size_t a = active.size();
        while (a > 0) {
            const std::size_t g = active[--a];
            if (std::next_permutation(picks[g].begin(), picks[g].end())) {
                lay(g);
                break;
            }
            // Back to the first order, and on to the group before.
            lay(g);
            if (a == 0) return true;
        }
        if (active.empty()) return true;
    }
}
