#include "engine/tied/tied_snap.h"

bool SnappedNormal(const std::vector<exact::Row>& points, const std::vector<int>& order,
                   const std::vector<int>& groupStarts, const std::vector<int>& groupSizes,
                   const std::vector<double>& orientation, int dimension, exact::Row& normal) {
    const auto d = static_cast<std::size_t>(dimension);
    std::vector<exact::Row> rows;
    for (std::size_t g = 0; g < groupStarts.size(); ++g) {
        const int s = groupStarts[g];
        for (int j = 0; j + 1 < groupSizes[g]; ++j) {
            const exact::Row& lower = points[static_cast<std::size_t>(order[s + j])];
            const exact::Row& upper = points[static_cast<std::size_t>(order[s + j + 1])];
            exact::Row difference(d);
            for (std::size_t k = 0; k < d; ++k) difference[k] = upper[k] - lower[k];
            rows.push_back(std::move(difference));
        }
    }
    if (exact::Eliminate(rows, dimension) != dimension - 1) return false;
    rows.resize(d - 1);
    normal = exact::CrossOf(rows, dimension);
    exact::ReduceAndOrient(normal, orientation);
    return true;
}
