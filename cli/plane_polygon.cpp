#include "plane_polygon.h"

#include <algorithm>
#include <cmath>

namespace quorvel_cli {

namespace {

double Cross(const PlanePoint& o, const PlanePoint& a, const PlanePoint& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Drops every point that lies within `tolerance` of a point kept before it.
// The points are sorted by x, so only the last kept ones can be that near.
std::vector<PlanePoint> MergeNearPoints(const std::vector<PlanePoint>& sorted, double tolerance) {
    std::vector<PlanePoint> kept;
    for (const PlanePoint& p : sorted) {
        bool near = false;
        for (auto q = kept.rbegin(); q != kept.rend() && p[0] - (*q)[0] <= tolerance; ++q) {
            if (std::abs(p[1] - (*q)[1]) <= tolerance) {
                near = true;
                break;
            }
        }
        if (!near) kept.push_back(p);
    }
    return kept;
}

}  // namespace

std::vector<PlanePoint> ConvexPolygon(std::vector<PlanePoint> points) {
    if (points.empty()) return points;
    std::sort(points.begin(), points.end());
    double extent = 0.0;
    for (const PlanePoint& p : points) {
        extent = std::max({extent, std::abs(p[0] - points.front()[0]), std::abs(p[1] - points.front()[1])});
    }
    points = MergeNearPoints(points, extent * 1e-6);
    if (points.size() < 3) return points;

    // Monotone chain: lower hull left to right, then upper hull right to left.
    std::vector<PlanePoint> hull(2 * points.size());
    std::size_t k = 0;
    for (const PlanePoint& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0.0) --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

double SignedArea(const std::vector<PlanePoint>& polygon) {
    double twice = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const PlanePoint& a = polygon[i];
        const PlanePoint& b = polygon[(i + 1) % polygon.size()];
        twice += a[0] * b[1] - b[0] * a[1];
    }
    return twice / 2.0;
}

}  // namespace quorvel_cli
