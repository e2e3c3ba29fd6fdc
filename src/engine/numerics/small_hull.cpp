#include "engine/numerics/small_hull.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace {

using Mask = std::uint32_t;
static_assert(kSmallHullPoints <= 32, "a face's points fit one mask");

struct Face {
    Mask points;
    double normal[3];  // unit, outward
    double offset;     // normal . x on the face
};

void Sub(const double* a, const double* b, double* out) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The corners of the face's polygon in cyclic order (counter-clockwise
// about its normal), by wrapping in a basis of its plane, and its area (0
// when the wrap does not close). Points within `tolerance` of an edge are no
// corners. Wrapping, unlike a sweep, needs no order of the points along an
// axis, which rounding upsets where an edge runs along the axis.
double FacePolygon(const double* p, const Face& face, double tolerance, std::vector<std::size_t>& hull) {
    hull.clear();
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < kSmallHullPoints; ++i)
        if ((face.points >> i) & 1u) members.push_back(i);
    if (members.size() < 3) return 0.0;
    // u: the unit axis farthest from the normal, less its part along the
    // normal; v = normal x u.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(face.normal[k]) < std::fabs(face.normal[axis])) axis = k;
    double e[3] = {0.0, 0.0, 0.0};
    e[axis] = 1.0;
    double u[3];
    double v[3];
    Cross(face.normal, e, v);
    const double length = std::sqrt(Dot(v, v));
    for (double& x : v) x /= length;
    Cross(v, face.normal, u);
    std::vector<double> q(2 * kSmallHullPoints, 0.0);
    double mean[2] = {0.0, 0.0};
    for (std::size_t i : members) {
        q[2 * i] = Dot(u, p + 3 * i);
        q[2 * i + 1] = Dot(v, p + 3 * i);
        mean[0] += q[2 * i] / static_cast<double>(members.size());
        mean[1] += q[2 * i + 1] / static_cast<double>(members.size());
    }
    const auto apart = [&](std::size_t a, std::size_t b) {
        return std::hypot(q[2 * b] - q[2 * a], q[2 * b + 1] - q[2 * a + 1]);
    };
    // The point farthest from the mean is a corner.
    std::size_t start = members[0];
    double farthest = -1.0;
    for (std::size_t i : members) {
        const double r = std::hypot(q[2 * i] - mean[0], q[2 * i + 1] - mean[1]);
        if (r > farthest) {
            farthest = r;
            start = i;
        }
    }
    // Signed distance of c from the line a -> b, left positive.
    const auto side = [&](std::size_t a, std::size_t b, std::size_t c) {
        const double bx = q[2 * b] - q[2 * a];
        const double by = q[2 * b + 1] - q[2 * a + 1];
        const double cx = q[2 * c] - q[2 * a];
        const double cy = q[2 * c + 1] - q[2 * a + 1];
        return (bx * cy - by * cx) / std::hypot(bx, by);
    };
    std::size_t a = start;
    do {
        hull.push_back(a);
        if (hull.size() > members.size()) return 0.0;
        std::size_t b = a;
        for (std::size_t c : members) {
            if (c == a || apart(a, c) <= tolerance) continue;
            if (b == a) {
                b = c;
                continue;
            }
            const double s = side(a, b, c);
            if (s < -tolerance || (s <= tolerance && apart(a, c) > apart(a, b))) b = c;
        }
        if (b == a) return 0.0;
        a = b;
    } while (a != start);
    if (hull.size() < 3) return 0.0;
    double area = 0.0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const std::size_t j = (i + 1) % hull.size();
        area += q[2 * hull[i]] * q[2 * hull[j] + 1] - q[2 * hull[j]] * q[2 * hull[i] + 1];
    }
    return 0.5 * area;
}

}  // namespace

bool SmallHull3(const double* p, std::size_t count, double tolerance, std::vector<std::size_t>& corners,
                double& volume) {
    corners.clear();
    volume = 0.0;
    if (count < 4 || count > kSmallHullPoints) return false;
    // Supporting planes through three points whose plane is well defined
    // (the points not nearly on one line): every face has such a triple
    // among its corners.
    std::vector<Face> faces;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            double a[3];
            Sub(p + 3 * j, p + 3 * i, a);
            for (std::size_t k = j + 1; k < count; ++k) {
                double b[3];
                double n[3];
                Sub(p + 3 * k, p + 3 * i, b);
                Cross(a, b, n);
                const double length = std::sqrt(Dot(n, n));
                if (!(length > 1e-6 * std::sqrt(Dot(a, a) * Dot(b, b)))) continue;
                for (double& x : n) x /= length;
                const double offset = Dot(n, p + 3 * i);
                Mask on = 0;
                bool above = false;
                bool below = false;
                for (std::size_t l = 0; l < count; ++l) {
                    const double s = Dot(n, p + 3 * l) - offset;
                    if (s > tolerance) above = true;
                    if (s < -tolerance) below = true;
                    if (std::fabs(s) <= tolerance) on |= Mask{1} << l;
                }
                if (above && below) continue;
                Face face{on, {n[0], n[1], n[2]}, offset};
                if (above) {
                    for (double& x : face.normal) x = -x;
                    face.offset = -offset;
                }
                faces.push_back(face);
            }
        }
    }
    // One face per point set, and none whose points are a part of another's.
    std::sort(faces.begin(), faces.end(), [](const Face& x, const Face& y) { return x.points < y.points; });
    faces.erase(
        std::unique(faces.begin(), faces.end(), [](const Face& x, const Face& y) { return x.points == y.points; }),
        faces.end());
    std::vector<Face> kept;
    for (const Face& f : faces) {
        bool part = false;
        for (const Face& g : faces) part = part || (g.points != f.points && (f.points & g.points) == f.points);
        if (!part) kept.push_back(f);
    }
    if (kept.size() < 4) return false;
    double centre[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k) centre[k] += p[3 * i + k] / static_cast<double>(count);
    // The faces close up: the sum of area times normal vanishes.
    double closure[3] = {0.0, 0.0, 0.0};
    double surface = 0.0;
    Mask cornerMask = 0;
    std::vector<std::size_t> polygon;
    for (const Face& f : kept) {
        const double area = FacePolygon(p, f, tolerance, polygon);
        if (!(area > 0.0)) return false;
        for (std::size_t i : polygon) cornerMask |= Mask{1} << i;
        for (int k = 0; k < 3; ++k) closure[k] += area * f.normal[k];
        surface += area;
        volume += area * (f.offset - Dot(f.normal, centre)) / 3.0;
    }
    if (!(std::sqrt(Dot(closure, closure)) <= 1e-9 * surface) || !(volume > 0.0)) {
        volume = 0.0;
        return false;
    }
    for (std::size_t i = 0; i < count; ++i)
        if ((cornerMask >> i) & 1u) corners.push_back(i);
    return corners.size() >= 4;
}
