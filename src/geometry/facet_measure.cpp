#include "geometry/facet_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include "geometry/hull_run.h"
#include "geometry/pulling_triangulation.h"

namespace quorvel::detail {

namespace {

// |det| of the m x m matrix held row after row in `rows`: written out for
// m up to 4 (the facets of regions up to five dimensions), by elimination
// in `rows` (overwritten) beyond.
double SmallAbsDeterminant(std::vector<double>& rows, std::size_t m) {
    const double* a = rows.data();
    switch (m) {
        case 1: return std::fabs(a[0]);
        case 2: return std::fabs(a[0] * a[3] - a[1] * a[2]);
        case 3:
            return std::fabs(a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                             a[2] * (a[3] * a[7] - a[4] * a[6]));
        case 4: {
            // By the 2 x 2 minors of the first two rows and of the last two.
            const double s0 = a[0] * a[5] - a[1] * a[4];
            const double s1 = a[0] * a[6] - a[2] * a[4];
            const double s2 = a[0] * a[7] - a[3] * a[4];
            const double s3 = a[1] * a[6] - a[2] * a[5];
            const double s4 = a[1] * a[7] - a[3] * a[5];
            const double s5 = a[2] * a[7] - a[3] * a[6];
            const double c5 = a[10] * a[15] - a[11] * a[14];
            const double c4 = a[9] * a[15] - a[11] * a[13];
            const double c3 = a[9] * a[14] - a[10] * a[13];
            const double c2 = a[8] * a[15] - a[11] * a[12];
            const double c1 = a[8] * a[14] - a[10] * a[12];
            const double c0 = a[8] * a[13] - a[9] * a[12];
            return std::fabs(s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
        }
        default: return AbsDeterminant(rows, m);
    }
}

double Factorial(std::size_t m) {
    double f = 1.0;
    for (std::size_t k = 2; k <= m; ++k) f *= static_cast<double>(k);
    return f;
}

}  // namespace

FacetMeasurer::FacetMeasurer(int dimension) : dimension_(dimension) {
    const auto d = static_cast<std::size_t>(std::max(dimension, 1));
    result_.centroid.assign(d, 0.0);
    normal_.assign(d, 0.0);
    origin_.assign(d, 0.0);
}

FacetMeasurer::~FacetMeasurer() = default;

const FacetMeasure& FacetMeasurer::Measure(const float* normal, float constant, const float* corners, std::size_t count,
                                           PullingTriangulation& lattice, std::size_t facet) {
    lattice_ = &lattice;
    facet_ = facet;
    Measure(normal, constant, corners, count);
    lattice_ = nullptr;
    return result_;
}

const FacetMeasure& FacetMeasurer::Measure(const float* normal, float constant, const float* corners,
                                           std::size_t count) {
    const auto d = static_cast<std::size_t>(dimension_);
    result_.area = 0.0;
    std::fill(result_.centroid.begin(), result_.centroid.end(), 0.0);
    for (std::size_t j = 0; j < d; ++j) normal_[j] = normal[j];
    if (count == 0) {
        // No corner: the hyperplane's point nearest the origin stands for the facet.
        for (std::size_t j = 0; j < d; ++j) result_.centroid[j] = -static_cast<double>(constant) * normal_[j];
        if (d == 1) result_.area = 1.0;
        return result_;
    }
    std::fill(origin_.begin(), origin_.end(), 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < d; ++j) origin_[j] += corners[i * d + j];
    }
    for (double& x : origin_) x /= static_cast<double>(count);
    result_.centroid = origin_;
    if (d == 1) {
        result_.area = 1.0;
        return result_;
    }
    PlaneBasisOf();
    const std::size_t m = d - 1;
    projected_.resize(count * m);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t r = 0; r < m; ++r) {
            double s = 0.0;
            for (std::size_t k = 0; k < d; ++k) s += basis_[r * d + k] * (corners[i * d + k] - origin_[k]);
            projected_[i * m + r] = s;
        }
    }
    if (lattice_ != nullptr && d >= 4 && count > d && MeasureByLattice(corners, count)) return result_;
    if (d == 2) {
        MeasureSegment(count);
    } else if (d == 3) {
        MeasurePolygon(count);
    } else {
        MeasureHull(count);
    }
    return result_;
}

void FacetMeasurer::PlaneBasisOf() {
    const auto d = static_cast<std::size_t>(dimension_);
    if (d == 2) {
        basis_.assign({-normal_[1], normal_[0]});
    } else if (d == 3) {
        // The axis least along the normal, made orthogonal to it, and its
        // cross product with the normal.
        const double* n = normal_.data();
        std::size_t axis = 0;
        for (std::size_t k = 1; k < 3; ++k) {
            if (std::fabs(n[k]) < std::fabs(n[axis])) axis = k;
        }
        double a[3] = {0.0, 0.0, 0.0};
        a[axis] = 1.0;
        double norm = 0.0;
        for (std::size_t k = 0; k < 3; ++k) {
            a[k] -= n[axis] * n[k];
            norm += a[k] * a[k];
        }
        norm = std::sqrt(norm);
        for (double& x : a) x /= norm;
        basis_.assign(
            {a[0], a[1], a[2], n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]});
    } else {
        // The rows of the Householder reflection that takes the axis most
        // along the normal to the unit normal, but that axis's: an
        // orthonormal basis of the hyperplane, with no search.
        double length = 0.0;
        for (std::size_t k = 0; k < d; ++k) length += normal_[k] * normal_[k];
        length = std::sqrt(length);
        normalLength_ = length;
        std::size_t axis = 0;
        for (std::size_t k = 1; k < d; ++k) {
            if (std::fabs(normal_[k]) > std::fabs(normal_[axis])) axis = k;
        }
        // w = n / |n| + sign(n_axis) e_axis; the reflection is I - 2 w w^T / (w . w).
        reflector_.resize(d);
        for (std::size_t k = 0; k < d; ++k) reflector_[k] = length > 0.0 ? normal_[k] / length : 0.0;
        reflector_[axis] += reflector_[axis] < 0.0 ? -1.0 : 1.0;
        double squared = 0.0;
        for (const double w : reflector_) squared += w * w;
        const double scale = squared > 0.0 ? 2.0 / squared : 0.0;
        basis_.resize((d - 1) * d);
        std::size_t r = 0;
        for (std::size_t i = 0; i < d; ++i) {
            if (i == axis) continue;
            double* row = basis_.data() + r * d;
            for (std::size_t k = 0; k < d; ++k) row[k] = (i == k ? 1.0 : 0.0) - scale * reflector_[i] * reflector_[k];
            ++r;
        }
    }
}

void FacetMeasurer::ToSpace(const double* planeCoordinates) {
    const auto d = static_cast<std::size_t>(dimension_);
    for (std::size_t k = 0; k < d; ++k) {
        double x = origin_[k];
        for (std::size_t r = 0; r + 1 < d; ++r) x += planeCoordinates[r] * basis_[r * d + k];
        result_.centroid[k] = x;
    }
}

void FacetMeasurer::MeasureSegment(std::size_t count) {
    const auto [low, high] = std::minmax_element(projected_.begin(), projected_.begin() + count);
    result_.area = *high - *low;
    const double middle = 0.5 * (*low + *high);
    ToSpace(&middle);
}

namespace {

// Whether the points q (count rows of 2, about a point inside) already run
// once around that point in one sense: every triangle of the fan turns the
// same way, and the polygon crosses the positive first axis once.
bool RunsOnceAround(const double* q, std::size_t count) {
    int sense = 0;
    std::size_t crossings = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double* a = q + 2 * i;
        const double* b = q + 2 * ((i + 1) % count);
        const double turn = a[0] * b[1] - a[1] * b[0];
        const int s = turn > 0.0 ? 1 : turn < 0.0 ? -1 : 0;
        if (s == 0 || (sense != 0 && s != sense)) return false;
        sense = s;
        if (sense > 0 ? (a[1] < 0.0 && b[1] >= 0.0) : (a[1] >= 0.0 && b[1] < 0.0)) ++crossings;
    }
    return crossings == 1;
}

}  // namespace

void FacetMeasurer::MeasurePolygon(std::size_t count) {
    // The corners in angular order around their mean (the order they come
    // in when it is one already), then the fan of triangles from the mean
    // (inside a convex polygon).
    const double* q = projected_.data();
    std::vector<std::size_t>& order = order_;
    order.resize(count);
    std::iota(order.begin(), order.end(), 0);
    if (count > 3 && !RunsOnceAround(q, count)) {
        scratch_.resize(count);
        for (std::size_t i = 0; i < count; ++i) scratch_[i] = std::atan2(q[2 * i + 1], q[2 * i]);
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return scratch_[a] < scratch_[b]; });
    }
    double area = 0.0;
    double centre[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < count; ++i) {
        const double* a = q + 2 * order[i];
        const double* b = q + 2 * order[(i + 1) % count];
        const double triangle = 0.5 * (a[0] * b[1] - a[1] * b[0]);
        area += triangle;
        centre[0] += triangle * (a[0] + b[0]) / 3.0;
        centre[1] += triangle * (a[1] + b[1]) / 3.0;
    }
    // The corners may run either way round.
    if (area < 0.0) {
        area = -area;
        centre[0] = -centre[0];
        centre[1] = -centre[1];
    }
    if (!(area > 0.0)) return;
    result_.area = area;
    centre[0] /= area;
    centre[1] /= area;
    ToSpace(centre);
}

void FacetMeasurer::MeasureHull(std::size_t count) {
    const auto d = static_cast<std::size_t>(dimension_);
    const std::size_t m = d - 1;
    if (count == d) {
        // A simplex: its volume from its corners directly, its centroid their mean.
        scratch_.resize(m * m);
        for (std::size_t r = 0; r < m; ++r) {
            for (std::size_t k = 0; k < m; ++k) scratch_[r * m + k] = projected_[(r + 1) * m + k] - projected_[k];
        }
        result_.area = SmallAbsDeterminant(scratch_, m) / Factorial(m);
        return;
    }
    if (count < d) return;
    std::vector<double> centre(m, 0.0);
    auto addSimplex = [&](const double* const* corner) {
        // The simplex of the facet's mean (the plane's origin) and m corners.
        scratch_.resize(m * m);
        for (std::size_t r = 0; r < m; ++r) std::copy(corner[r], corner[r] + m, scratch_.begin() + r * m);
        const double volume = AbsDeterminant(scratch_, m) / Factorial(m);
        result_.area += volume;
        for (std::size_t r = 0; r < m; ++r) {
            for (std::size_t k = 0; k < m; ++k) centre[k] += volume * corner[r][k] / static_cast<double>(m + 1);
        }
    };
    std::vector<const double*> corner(m);
    std::vector<coordT> flat(projected_.begin(), projected_.begin() + count * m);
    HullRun run(messages_.File());
    char command[] = "qhull Qt";
    const int exitCode = qh_new_qhull(&run.qh, static_cast<int>(m), static_cast<int>(count), flat.data(), False,
                                      command, nullptr, messages_.File());
    if (exitCode != 0) return;  // corners spanning less than d - 1 dimensions
    qhT* qh = &run.qh;
    facetT* facet = nullptr;
    FORALLfacets {
        std::size_t r = 0;
        vertexT* vertex = nullptr;
        vertexT** vertexp = nullptr;
        FOREACHvertex_(facet->vertices) {
            if (r < m) corner[r] = projected_.data() + static_cast<std::size_t>(qh_pointid(qh, vertex->point)) * m;
            ++r;
        }
        if (r == m) addSimplex(corner.data());
    }
    if (!(result_.area > 0.0)) {
        result_.area = 0.0;
        return;
    }
    for (double& x : centre) x /= result_.area;
    ToSpace(centre.data());
}

// The facet's pulling triangulation. Each simplex's (d-1)-volume is that of
// its edges in the hyperplane's orthonormal coordinates, times the normal's
// length, / (d-1)!: the d-volume of its edges and the normal, so float
// corners a little off the hyperplane change it only to second order. Its
// centroid is the mean of its corners. False when the face lattice does
// not hold together, so that the hull of the corners is taken instead.
bool FacetMeasurer::MeasureByLattice(const float* corners, std::size_t count) {
    const auto d = static_cast<std::size_t>(dimension_);
    const std::size_t m = d - 1;
    if (!lattice_->Triangulate(facet_, static_cast<int>(m), simplices_)) return false;
    const double scale = normalLength_ / Factorial(m);
    std::vector<double>& centre = result_.centroid;
    std::fill(centre.begin(), centre.end(), 0.0);
    // Every simplex of a pulling triangulation starts at the facet's first
    // corner: the edges from it are taken once for all simplices. The
    // centroid is the sum over the corners of each corner's share of the
    // volumes of its simplices.
    const std::size_t apex = simplices_.empty() ? 0 : simplices_[0];
    relative_.resize(count * m);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < m; ++j) relative_[i * m + j] = projected_[i * m + j] - projected_[apex * m + j];
    }
    share_.assign(count, 0.0);
    double area = 0.0;
    // The 2 x 2 minors of the two rows after the apex, which the simplices
    // of one face share, for m = 4.
    std::size_t minorsOf[2] = {count, count};
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, s5 = 0.0;
    scratch_.resize(m * m);
    for (std::size_t s = 0; s + m < simplices_.size(); s += m + 1) {
        const std::size_t* corner = simplices_.data() + s;
        double determinant = 0.0;
        if (corner[0] == apex && m == 3) {
            const double* a = relative_.data() + corner[1] * 3;
            const double* b = relative_.data() + corner[2] * 3;
            const double* c = relative_.data() + corner[3] * 3;
            determinant = std::fabs(a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                                    a[2] * (b[0] * c[1] - b[1] * c[0]));
        } else if (corner[0] == apex && m == 4) {
            if (corner[1] != minorsOf[0] || corner[2] != minorsOf[1]) {
                const double* a = relative_.data() + corner[1] * 4;
                const double* b = relative_.data() + corner[2] * 4;
                s0 = a[0] * b[1] - a[1] * b[0];
                s1 = a[0] * b[2] - a[2] * b[0];
                s2 = a[0] * b[3] - a[3] * b[0];
                s3 = a[1] * b[2] - a[2] * b[1];
                s4 = a[1] * b[3] - a[3] * b[1];
                s5 = a[2] * b[3] - a[3] * b[2];
                minorsOf[0] = corner[1];
                minorsOf[1] = corner[2];
            }
            const double* a = relative_.data() + corner[3] * 4;
            const double* b = relative_.data() + corner[4] * 4;
            const double c5 = a[2] * b[3] - a[3] * b[2];
            const double c4 = a[1] * b[3] - a[3] * b[1];
            const double c3 = a[1] * b[2] - a[2] * b[1];
            const double c2 = a[0] * b[3] - a[3] * b[0];
            const double c1 = a[0] * b[2] - a[2] * b[0];
            const double c0 = a[0] * b[1] - a[1] * b[0];
            determinant = std::fabs(s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
        } else {
            const double* base = projected_.data() + corner[0] * m;
            for (std::size_t r = 0; r < m; ++r) {
                const double* other = projected_.data() + corner[r + 1] * m;
                for (std::size_t j = 0; j < m; ++j) scratch_[r * m + j] = other[j] - base[j];
            }
            determinant = SmallAbsDeterminant(scratch_, m);
        }
        const double volume = determinant * scale;
        area += volume;
        const double share = volume / static_cast<double>(m + 1);
        for (std::size_t r = 0; r <= m; ++r) share_[corner[r]] += share;
    }
    if (!(area > 0.0)) {
        result_.area = 0.0;
        result_.centroid = origin_;
        return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (share_[i] == 0.0) continue;
        const float* x = corners + i * d;
        for (std::size_t j = 0; j < d; ++j) centre[j] += share_[i] * (static_cast<double>(x[j]) - origin_[j]);
    }
    result_.area = area;
    for (std::size_t j = 0; j < d; ++j) centre[j] = origin_[j] + centre[j] / area;
    return true;
}

}  // namespace quorvel::detail
