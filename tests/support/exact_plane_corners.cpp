#include "support/exact_plane_corners.h"

#include <algorithm>
#include <numeric>
#include <boost/multiprecision/cpp_int.hpp>

namespace qtest {
namespace {

using Rational = boost::multiprecision::cpp_rational;

struct Direction {
    Rational x;
    Rational y;
};

bool UpperHalf(const Direction& u) { return u.y > 0 || (u.y == 0 && u.x > 0); }

// Whether u comes before v by angle from the positive first axis, and
// whether the two point the same way.
bool BeforeByAngle(const Direction& u, const Direction& v) {
    if (UpperHalf(u) != UpperHalf(v)) return UpperHalf(u);
    return u.x * v.y - u.y * v.x > 0;
}

bool SameWay(const Direction& u, const Direction& v) {
    return UpperHalf(u) == UpperHalf(v) && u.x * v.y - u.y * v.x == 0;
}

}  // namespace

std::vector<Coordinates> ExactPlaneCorners(const PointList& points, const std::vector<double>& weights) {
    const std::size_t n = points.size();
    std::vector<Direction> at(n);
    for (std::size_t i = 0; i < n; ++i)
        at[i] = {Rational(static_cast<double>(points[i][0])), Rational(static_cast<double>(points[i][1]))};
    std::vector<Direction> ties;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const Rational dx = at[j].x - at[i].x;
            const Rational dy = at[j].y - at[i].y;
            if (dx == 0 && dy == 0) continue;
            ties.push_back({-dy, dx});
            ties.push_back({dy, -dx});
        }
    }
    std::sort(ties.begin(), ties.end(), BeforeByAngle);
    ties.erase(std::unique(ties.begin(), ties.end(), SameWay), ties.end());
    std::vector<Direction> corners;
    std::vector<std::size_t> order(n);
    std::vector<Rational> projection(n);
    for (std::size_t a = 0; a < ties.size(); ++a) {
        const Direction& u = ties[a];
        const Direction& v = ties[(a + 1) % ties.size()];
        // Inside the arc from u to v (shorter than a half turn, as the ties
        // come in opposite pairs).
        const Direction m{u.x + v.x, u.y + v.y};
        for (std::size_t i = 0; i < n; ++i) projection[i] = m.x * at[i].x + m.y * at[i].y;
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t p, std::size_t q) { return projection[p] < projection[q]; });
        Direction corner{0, 0};
        for (std::size_t q = 0; q < n; ++q) {
            const Rational w(weights[q]);
            corner.x += w * at[order[q]].x;
            corner.y += w * at[order[q]].y;
        }
        if (corners.empty() || corner.x != corners.back().x || corner.y != corners.back().y) corners.push_back(corner);
    }
    if (corners.size() > 1 && corners.front().x == corners.back().x && corners.front().y == corners.back().y)
        corners.pop_back();
    std::vector<Coordinates> rounded;
    for (const Direction& c : corners) rounded.push_back({c.x.convert_to<double>(), c.y.convert_to<double>()});
    return rounded;
}

}  // namespace qtest
