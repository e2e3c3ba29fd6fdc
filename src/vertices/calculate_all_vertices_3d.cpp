#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>
#include "geometry/extreme_point.h"
#include "engine/setup/process_ag.h"
#include "vertices/vertex_progress.h"
#include "vertices/vertex_scratch.h"

namespace {

using Exchange = std::pair<int, int>;

// The exchanges that lead from a facet's own order to its other corners.
struct ExchangeList {
    Exchange steps[5];
    int count;
};

// The exchanges of a facet whose order has `orderSize` positions, and
// whether it is polygonal; false when the facet is none of the
// three-dimensional cases: without a tie group, or with groups that run
// past the ordering.
bool ExchangesOf(const Facet& facet, std::size_t orderSize, int pointCount, int positions,
                 const std::vector<float>& weights, ExchangeList& exchanges, bool& polygonal) {
    const int orderLength = std::min(positions, static_cast<int>(orderSize));
    const std::vector<int>& starts = facet.groupStarts;
    const bool twoGroups = starts.size() == 2;
    const int a = starts.empty() ? -1 : starts.front();
    const int b = starts.empty() ? -1 : starts.back();
    const bool handled = orderSize >= static_cast<std::size_t>(pointCount) && a >= 0 && a <= orderLength - 3 &&
                         (!twoGroups || (b >= 0 && b <= orderLength - 2));
    if (!handled) return false;
    if (twoGroups) {
        polygonal = true;
        exchanges = {{{a, a + 1}, {b, b + 1}, {a, a + 1}}, 3};
    } else if (weights[a + 1] == weights[a]) {
        // Only the point at the last position matters.
        polygonal = false;
        exchanges = {{{a, a + 2}, {a + 1, a + 2}}, 2};
    } else if (weights[a + 1] == weights[a + 2]) {
        // Only the point at the first position matters.
        polygonal = false;
        exchanges = {{{a, a + 2}, {a, a + 1}}, 2};
    } else {
        // All six arrangements, one adjacent exchange apart.
        polygonal = true;
        exchanges = {{{a, a + 1}, {a + 1, a + 2}, {a, a + 1}, {a + 1, a + 2}, {a, a + 1}}, 5};
    }
    return true;
}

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
    const int threads = ReplayThreads();
    {
        std::vector<VertexScratch> counting(static_cast<std::size_t>(std::max(threads, 1)));
        ExpectVertices(
            threads, [&](std::size_t thread, const Facet& facet) { return VertexCount3dOf(facet, counting[thread]); });
    }

    const auto corners = [&](std::size_t i, Facet& facet, VertexScratch& scratch) {
        // The facets of none of the three-dimensional cases still have
        // their vertices found by the general enumeration, though not in
        // boundary order.
        ExchangeList exchanges{};
        if (!ExchangesOf(facet, facet.order.size(), pointCount, positions, weights, exchanges, facet.polygonal)) {
            CalculateVerticesOf(i, facet, scratch);
            facet.polygonal = facet.vertices.size() > 3;
            return;
        }

        // The first corner is the extreme point of the facet's own order,
        // stored with it by the walk.
        facet.vertices.reserve(facet.vertices.size() + static_cast<std::size_t>(exchanges.count) + 1);
        std::vector<int>& working = scratch.candidate;
        working.assign(facet.order.begin(), facet.order.end());
        ExtremePoint& first = AddVertex(facet, scratch.spares);
        if (const float* own = OwnVertexOf(i)) {
            first.coordinates.assign(own, own + dimension);
        } else {
            ExtremePointInto(working, first.coordinates);
        }
        std::uint64_t key = ArrangementKey(working);
        first.key = key;
        // In double precision each corner's sum follows from the last one's
        // by its exchange, with a bound that settles its floats (else the
        // sequential sum).
        CheckedSum sum;
        const bool checked = preciseSums && sum.Start(*this, working);
        for (int k = 0; k < exchanges.count; ++k) {
            const auto [a, b] = exchanges.steps[k];
            key += KeyTerm(working[a], b) + KeyTerm(working[b], a) - KeyTerm(working[a], a) - KeyTerm(working[b], b);
            if (checked) sum.Exchange(*this, a, b, working[a], working[b]);
            std::swap(working[a], working[b]);
            ExtremePoint& next = AddVertex(facet, scratch.spares);
            next.coordinates.resize(static_cast<std::size_t>(dimension));
            if (!checked || !sum.Round(*this, next.coordinates.data())) ExtremePointInto(working, next.coordinates);
            next.key = key;
        }
    };
    if (threads > 1) {
        VerticesOnThreads(threads, corners);
        return;
    }
    VertexProgress progress(*this);
    ForEachFacetWithOrder(
        [&](std::size_t i, Facet& facet) {
            corners(i, facet, scratch);
            return progress.FacetDone(facet.vertices.size());
        },
        true);
}

std::size_t ProcessAg::VertexCount3dOf(const Facet& facet, VertexScratch& scratch) const {
    ExchangeList exchanges{};
    bool polygonal = false;
    const int positions = std::min(pointCount, static_cast<int>(weights.size()));
    const auto fullOrder = static_cast<std::size_t>(std::max(pointCount, 0));
    if (!ExchangesOf(facet, fullOrder, pointCount, positions, weights, exchanges, polygonal)) {
        return VertexCountOf(facet, scratch);
    }
    return static_cast<std::size_t>(exchanges.count) + 1;
}
