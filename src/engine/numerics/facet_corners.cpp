#include "engine/numerics/facet_corners.h"
#include "geometry/hull_run.h"
#include "engine/numerics/small_hull.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>

namespace {

// The candidates with those closer than `tolerance` (in every coordinate) to
// an earlier one left out, row after row.
std::vector<double> Distinct(int d, const std::vector<double>& candidates, double tolerance) {
    const auto du = static_cast<std::size_t>(d);
    const std::size_t count = candidates.size() / du;
    std::vector<std::size_t> index(count);
    std::iota(index.begin(), index.end(), 0);
    std::sort(index.begin(), index.end(),
              [&](std::size_t a, std::size_t b) { return candidates[a * du] < candidates[b * du]; });
    std::vector<double> kept;
    std::vector<double> keptFirst;
    for (std::size_t idx : index) {
        const double* p = candidates.data() + idx * du;
        bool known = false;
        // Kept rows are sorted by their first coordinate: look back while it is close.
        for (std::size_t k = keptFirst.size(); k-- > 0 && p[0] - keptFirst[k] <= tolerance;) {
            const double* q = kept.data() + k * du;
            bool same = true;
            for (std::size_t j = 0; j < du && same; ++j) same = std::fabs(p[j] - q[j]) <= tolerance;
            if (same) {
                known = true;
                break;
            }
        }
        if (known) continue;
        kept.insert(kept.end(), p, p + du);
        keptFirst.push_back(p[0]);
    }
    return kept;
}

double Cross(const double* o, const double* a, const double* b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

}  // namespace

std::vector<double> PlaneBasis(int d, const std::vector<double>& normal) {
    const auto du = static_cast<std::size_t>(d);
    std::vector<double> basis;
    std::vector<double> rows(normal.begin(), normal.end());
    std::vector<bool> used(du, false);
    for (int count = 0; count + 1 < d; ++count) {
        // Of the unit vectors, the one with the largest part outside the span so far.
        std::vector<double> best;
        double bestNorm = -1.0;
        std::size_t bestAxis = 0;
        for (std::size_t axis = 0; axis < du; ++axis) {
            if (used[axis]) continue;
            std::vector<double> v(du, 0.0);
            v[axis] = 1.0;
            for (int pass = 0; pass < 2; ++pass) {
                for (std::size_t r = 0; r < rows.size() / du; ++r) {
                    const double* q = rows.data() + r * du;
                    double dot = 0.0;
                    for (std::size_t k = 0; k < du; ++k) dot += q[k] * v[k];
                    for (std::size_t k = 0; k < du; ++k) v[k] -= dot * q[k];
                }
            }
            double norm = 0.0;
            for (double x : v) norm += x * x;
            if (norm > bestNorm) {
                bestNorm = norm;
                best = v;
                bestAxis = axis;
            }
        }
        used[bestAxis] = true;
        const double length = std::sqrt(bestNorm);
        for (double& x : best) x /= length;
        rows.insert(rows.end(), best.begin(), best.end());
        basis.insert(basis.end(), best.begin(), best.end());
    }
    return basis;
}

bool FacetCorners(int d, const std::vector<double>& normal, const std::vector<double>& candidates, double tolerance,
                  std::vector<double>& corners, double& volume, HullMessages& messages) {
    corners.clear();
    volume = 0.0;
    const auto du = static_cast<std::size_t>(d);
    if (d < 2) return false;
    const std::vector<double> points = Distinct(d, candidates, tolerance);
    const std::size_t count = points.size() / du;
    if (count < static_cast<std::size_t>(d)) return false;
    std::vector<double> basis = PlaneBasis(d, normal);
    if (d == 3) {
        // Counter-clockwise seen from outside: (b0 x b1) along the normal.
        const double* a = basis.data();
        const double* b = basis.data() + 3;
        const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        if (c[0] * normal[0] + c[1] * normal[1] + c[2] * normal[2] < 0.0) {
            for (std::size_t k = 3; k < 6; ++k) basis[k] = -basis[k];
        }
    }
    if (d == 3) {
        // Turned in the plane by a fixed angle, so that no edge of a lattice
        // runs along the sweep's axis.
        const double c = std::cos(0.3137);
        const double s = std::sin(0.3137);
        for (std::size_t k = 0; k < 3; ++k) {
            const double x = basis[k];
            const double y = basis[3 + k];
            basis[k] = c * x - s * y;
            basis[3 + k] = s * x + c * y;
        }
    }
    const std::size_t m = du - 1;
    std::vector<double> projected(count * m);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            double s = 0.0;
            for (std::size_t k = 0; k < du; ++k) s += basis[j * du + k] * (points[i * du + k] - points[k]);
            projected[i * m + j] = s;
        }
    }
    auto take = [&](std::size_t i) {
        corners.insert(corners.end(), points.begin() + i * du, points.begin() + (i + 1) * du);
    };
    if (d == 2) {
        std::size_t low = 0;
        std::size_t high = 0;
        for (std::size_t i = 1; i < count; ++i) {
            if (projected[i] < projected[low]) low = i;
            if (projected[i] > projected[high]) high = i;
        }
        if (!(projected[high] - projected[low] > tolerance)) return false;
        take(low);
        take(high);
        return true;
    }
    if (d == 3) {
        // Andrew's monotone chain; points within `tolerance` of an edge are no corners.
        std::vector<std::size_t> index(count);
        std::iota(index.begin(), index.end(), 0);
        const double* q = projected.data();
        std::sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
            return q[2 * a] < q[2 * b] || (q[2 * a] == q[2 * b] && q[2 * a + 1] < q[2 * b + 1]);
        });
        auto turnsLeft = [&](std::size_t o, std::size_t a, std::size_t b) {
            const double dx = q[2 * b] - q[2 * o];
            const double dy = q[2 * b + 1] - q[2 * o + 1];
            return Cross(q + 2 * o, q + 2 * a, q + 2 * b) > tolerance * std::sqrt(dx * dx + dy * dy);
        };
        std::vector<std::size_t> hull(2 * count);
        std::size_t k = 0;
        for (std::size_t i = 0; i < count; ++i) {
            while (k >= 2 && !turnsLeft(hull[k - 2], hull[k - 1], index[i])) --k;
            hull[k++] = index[i];
        }
        for (std::size_t i = count - 1, lower = k + 1; i-- > 0;) {
            while (k >= lower && !turnsLeft(hull[k - 2], hull[k - 1], index[i])) --k;
            hull[k++] = index[i];
        }
        hull.resize(k > 0 ? k - 1 : 0);
        // A corner within `tolerance` of the line through its neighbours is
        // none (near-vertical runs of collinear points can survive the chain
        // when rounding breaks the ties of their first coordinates).
        for (bool removed = true; removed && hull.size() >= 3;) {
            removed = false;
            for (std::size_t i = 0; i < hull.size() && hull.size() >= 3; ++i) {
                const std::size_t before = hull[(i + hull.size() - 1) % hull.size()];
                const std::size_t after = hull[(i + 1) % hull.size()];
                if (!turnsLeft(before, hull[i], after)) {
                    hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(i));
                    removed = true;
                    break;
                }
            }
        }
        if (hull.size() < 3) return false;
        double area = 0.0;
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const std::size_t j = (i + 1) % hull.size();
            area += q[2 * hull[i]] * q[2 * hull[j] + 1] - q[2 * hull[j]] * q[2 * hull[i] + 1];
        }
        if (!(area > 0.0)) return false;
        for (std::size_t i : hull) take(i);
        return true;
    }
    // d >= 4: the vertices of the hull in the facet's hyperplane. Exactly
    // d points are a simplex's corners, unless they are nearly flat, which
    // the hull computation decides.
    if (count == du) {
        // Rows: the other corners relative to the first (projected[0..m) is 0).
        std::vector<double> rows(projected.begin() + static_cast<std::ptrdiff_t>(m), projected.end());
        double edges = 1.0;
        for (std::size_t r = 0; r < m; ++r) {
            double square = 0.0;
            for (std::size_t k = 0; k < m; ++k) square += rows[r * m + k] * rows[r * m + k];
            edges *= std::sqrt(square);
        }
        const double det = AbsDeterminant(rows, m);
        if (det > 1e-9 * edges) {
            double factorial = 1.0;
            for (std::size_t k = 2; k <= m; ++k) factorial *= static_cast<double>(k);
            volume = det / factorial;
            corners = points;
            return true;
        }
    }
    if (d == 4 && count <= kSmallHullPoints) {
        // Corners where two facets meet at a very small angle lie close to
        // the line through their neighbours, closer than `tolerance` on real
        // data: the hull tells them apart down to the rounding of the
        // candidates, as the general hull computation does.
        constexpr double kHullTolerance = 1e-12;
        std::vector<std::size_t> ids;
        if (SmallHull3(projected.data(), count, std::min(tolerance, kHullTolerance), ids, volume)) {
            for (std::size_t i : ids) take(i);
            return true;
        }
        volume = 0.0;
    }
    HullRun run(messages.File());
    char command[] = "qhull Qt";
    std::vector<coordT> flat(projected.begin(), projected.end());
    const int exitCode = qh_new_qhull(&run.qh, static_cast<int>(m), static_cast<int>(count), flat.data(), False,
                                      command, nullptr, messages.File());
    if (exitCode != 0) return false;
    qhT* qh = &run.qh;
    vertexT* vertex = nullptr;
    std::vector<std::size_t> ids;
    FORALLvertices ids.push_back(static_cast<std::size_t>(qh_pointid(qh, vertex->point)));
    std::sort(ids.begin(), ids.end());
    for (std::size_t i : ids) take(i);
    qh_getarea(qh, qh->facet_list);
    volume = qh->totvol;
    return ids.size() >= static_cast<std::size_t>(d);
}
