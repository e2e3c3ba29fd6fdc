#pragma once
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace tied_detail {

// Every arrangement of one group as positions of the group's points
// (a permutation of 0 .. L-1 by position), those that exchange points
// within a run of equal weights left out.
inline std::vector<std::vector<int>> GroupArrangements(int K, int L, const std::vector<float>& w) {
    std::vector<int> run(static_cast<std::size_t>(L), 0);
    for (int q = 1; q < L; ++q) run[q] = w[K + q] > w[K + q - 1] ? run[q - 1] + 1 : run[q - 1];
    std::vector<int> p(static_cast<std::size_t>(L));
    std::iota(p.begin(), p.end(), 0);
    std::vector<std::vector<int>> all;
    do {
        bool canonical = true;
        for (int q = 1; q < L && canonical; ++q) canonical = run[q] != run[q - 1] || p[q] > p[q - 1];
        if (canonical) all.push_back(p);
    } while (std::next_permutation(p.begin(), p.end()));
    return all;
}

}  // namespace tied_detail

template <typename Visit>
bool ForEachArrangement(const std::vector<int>& order, const std::vector<int>& groupStarts,
                        const std::vector<int>& groupSizes, const std::vector<float>& weights, int largestGroup,
                        Visit&& visit) {
    const std::size_t groups = groupStarts.size();
    std::vector<std::vector<std::vector<int>>> choices(groups);
    for (std::size_t g = 0; g < groups; ++g) {
        if (groupSizes[g] > largestGroup) return false;
        choices[g] = tied_detail::GroupArrangements(groupStarts[g], groupSizes[g], weights);
    }
    std::vector<int> working(order);
    std::vector<std::size_t> pick(groups, 0);
    // Odometer over the groups' choices, the last group fastest; the
    // identity arrangement of every group comes first.
    while (true) {
        visit(static_cast<const std::vector<int>&>(working));
        std::size_t g = groups;
        while (g > 0) {
            --g;
            if (++pick[g] < choices[g].size()) break;
            pick[g] = 0;
            if (g == 0) {
                g = groups;
                break;
            }
        }
        if (groups == 0 || (g == groups)) return true;
        for (std::size_t h = g; h < groups; ++h) {
            const int K = groupStarts[h];
            const std::vector<int>& p = choices[h][pick[h]];
            for (std::size_t q = 0; q < p.size(); ++q) working[K + static_cast<int>(q)] = order[K + p[q]];
        }
    }
}
