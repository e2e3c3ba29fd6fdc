#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>
#include "quorvel/extreme_point.h"
#include "quorvel/process_ag.h"
#include "vertices/vertex_scratch.h"

namespace {

using Exchange = std::pair<int, int>;

// The exchanges that lead from a facet's own order to its other corners.
struct ExchangeList {
    Exchange steps[5];
    int count;
};

}  // namespace

// In three dimensions a facet is a triangle, a quadrilateral or a hexagon.
// Its corners are reached from its own ordering by a fixed sequence of
// exchanges inside its tie groups, chosen so that consecutive corners are
// neighbours on the facet's boundary.
void ProcessAg::CalculateAllVertices3d() {
    if (dimension != 3) return;
    const int positions = std::min(pointCount, static_cast<int>(weights.size()));
    RecordWeightedPositions();
    VertexScratch scratch;

    ForEachFacetWithOrder([&](std::size_t i, Facet& facet) {
        const int orderLength = std::min(positions, static_cast<int>(facet.order.size()));
        const std::vector<int>& starts = facet.groupStarts;
        const bool twoGroups = starts.size() == 2;
        const int a = starts.empty() ? -1 : starts.front();
        const int b = starts.empty() ? -1 : starts.back();

        // A facet without a tie group, or whose groups run past the ordering,
        // is none of the three-dimensional cases; the general enumeration
        // still finds its vertices, though not in boundary order.
        const bool handled = facet.order.size() >= static_cast<std::size_t>(pointCount) && a >= 0 &&
                             a <= orderLength - 3 && (!twoGroups || (b >= 0 && b <= orderLength - 2));
        if (!handled) {
            CalculateVerticesOf(i, facet, scratch);
            facet.polygonal = facet.vertices.size() > 3;
            return true;
        }

        ExchangeList exchanges{};
        if (twoGroups) {
            facet.polygonal = true;
            exchanges = {{{a, a + 1}, {b, b + 1}, {a, a + 1}}, 3};
        } else if (weights[a + 1] == weights[a]) {
            // Only the point at the last position matters.
            facet.polygonal = false;
            exchanges = {{{a, a + 2}, {a + 1, a + 2}}, 2};
        } else if (weights[a + 1] == weights[a + 2]) {
            // Only the point at the first position matters.
            facet.polygonal = false;
            exchanges = {{{a, a + 2}, {a, a + 1}}, 2};
        } else {
            // All six arrangements, one adjacent exchange apart.
            facet.polygonal = true;
            exchanges = {{{a, a + 1}, {a + 1, a + 2}, {a, a + 1}, {a + 1, a + 2}, {a, a + 1}}, 5};
        }

        // The first corner is the extreme point of the facet's own order,
        // stored with it by the walk.
        facet.vertices.reserve(facet.vertices.size() + static_cast<std::size_t>(exchanges.count) + 1);
        std::vector<int>& working = scratch.candidate;
        working.assign(facet.order.begin(), facet.order.end());
        if (const float* own = OwnVertexOf(i)) {
            facet.vertices.emplace_back(dimension, std::vector<float>(own, own + dimension));
        } else {
            facet.vertices.emplace_back(dimension, ExtremePointOf(working));
        }
        for (int k = 0; k < exchanges.count; ++k) {
            std::swap(working[exchanges.steps[k].first], working[exchanges.steps[k].second]);
            facet.vertices.emplace_back(dimension, ExtremePointOf(working));
        }
        return true;
    });
}
