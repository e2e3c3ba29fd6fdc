/*
 * Computes convex hulls with the reentrant qhull library, either as a list of merged facet
 * hyperplanes or as volume, area, centroid and vertex count. Both entry points flatten the points
 * row after row, give them to a HullRun of their own and walk qhull's facets while that run is
 * alive. Too few points or a failure inside qhull leave ok false, so callers must test it before
 * using the other members.
 */
#include "support/convex_hull.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <libqhull_r/qhull_ra.h>

namespace qtest {

namespace {

// Owns one reentrant hull computation and the temporary file that collects
// its messages.
class HullRun {
public:
    // qh_new_qhull expects a zeroed qhT, so this has to happen before the first run.
    HullRun() : messages_(std::tmpfile()) { qh_zero(&qh_, messages_); }
    ~HullRun() {
        // With !qh_ALL this frees only the long memory blocks; qh_memfreeshort then releases the
        // short ones. The message file closes last because qhull may still write to it.
        qh_freeqhull(&qh_, !qh_ALL);
        int currentLong = 0;
        int totalLong = 0;
        qh_memfreeshort(&qh_, &currentLong, &totalLong);
        if (messages_) std::fclose(messages_);
    }
    // A copy would free the same qhull memory and close the same file twice.
    HullRun(const HullRun&) = delete;
    HullRun& operator=(const HullRun&) = delete;

    qhT* qh() { return &qh_; }
    FILE* messages() { return messages_; }

    std::string Messages() {
        std::string text;
        if (!messages_) return text;
        std::fflush(messages_);
        // Goes back to the first message; a stream also needs a flush or a repositioning between
        // writing and reading.
        std::rewind(messages_);
        char buffer[512];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, messages_)) > 0) text.append(buffer, got);
        return text;
    }

private:
    qhT qh_;
    FILE* messages_;
};

// Normals are compared with their signs, so the two opposite sides of a very thin hull stay
// separate facets.
bool SameHyperplane(const Hyperplane& a, const Hyperplane& b, double offsetTolerance) {
    for (std::size_t i = 0; i < a.normal.size(); ++i)
        if (std::fabs(a.normal[i] - b.normal[i]) > 1e-7) return false;
    return std::fabs(a.offset - b.offset) <= offsetTolerance;
}

}  // namespace

HullResult ConvexHull(const std::vector<Coordinates>& points, int dimension, double offsetTolerance) {
    HullResult result;
    if (dimension < 2 || points.size() < static_cast<std::size_t>(dimension) + 1) {
        result.error = "too few points for a full-dimensional hull";
        return result;
    }
    std::vector<coordT> flat;
    flat.reserve(points.size() * static_cast<std::size_t>(dimension));
    for (const auto& p : points)
        for (int j = 0; j < dimension; ++j) flat.push_back(p[static_cast<std::size_t>(j)]);

    // Declared after flat and so destroyed before it: qhull keeps pointers into that array.
    // Passing False below leaves the array's ownership with the vector.
    HullRun run;
    char command[] = "qhull";
    qhT* qh = run.qh();
    const int exitCode = qh_new_qhull(qh, dimension, static_cast<int>(points.size()), flat.data(), False, command,
                                      nullptr, run.messages());
    if (exitCode != 0) {
        result.error = run.Messages();
        return result;
    }
    // The qhull loop macros use variables named qh, facet, vertex and vertexp, so these names
    // cannot be changed freely.
    facetT* facet = nullptr;
    // A facet that matches a known hyperplane only adds its vertices; the normal and offset of the
    // first one found are kept.
    FORALLfacets {
        Hyperplane h;
        h.normal.assign(facet->normal, facet->normal + dimension);
        h.offset = facet->offset;
        vertexT* vertex = nullptr;
        vertexT** vertexp = nullptr;
        FOREACHvertex_(facet->vertices) h.vertices.push_back(static_cast<std::size_t>(qh_pointid(qh, vertex->point)));
        Hyperplane* same = nullptr;
        for (auto& known : result.facets)
            if (!same && SameHyperplane(known, h, offsetTolerance)) same = &known;
        if (same)
            same->vertices.insert(same->vertices.end(), h.vertices.begin(), h.vertices.end());
        else
            result.facets.push_back(std::move(h));
    }
    // Merged facets share vertices: triangles 0 1 2 and 1 2 3 of one square give 0 1 2 1 2 3,
    // which becomes 0 1 2 3.
    for (auto& h : result.facets) {
        std::sort(h.vertices.begin(), h.vertices.end());
        h.vertices.erase(std::unique(h.vertices.begin(), h.vertices.end()), h.vertices.end());
    }
    result.ok = true;
    return result;
}

namespace {

// |det| of the m x m matrix held row after row (overwritten).
double AbsDeterminant(std::vector<double>& a, std::size_t m) {
    // Gaussian elimination with partial pivoting: the product of the pivots is the determinant up
    // to sign. Row swaps flip that sign, which the final fabs discards.
    double det = 1.0;
    for (std::size_t c = 0; c < m; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < m; ++r)
            if (std::fabs(a[r * m + c]) > std::fabs(a[pivot * m + c])) pivot = r;
        // The largest candidate is zero, so the matrix is singular; returning here also avoids
        // dividing by zero below.
        if (a[pivot * m + c] == 0.0) return 0.0;
        for (std::size_t k = 0; k < m; ++k) std::swap(a[c * m + k], a[pivot * m + k]);
        det *= a[c * m + c];
        for (std::size_t r = c + 1; r < m; ++r) {
            const double f = a[r * m + c] / a[c * m + c];
            for (std::size_t k = c; k < m; ++k) a[r * m + k] -= f * a[c * m + k];
        }
    }
    return std::fabs(det);
}

}  // namespace

HullMeasures MeasureHull(const std::vector<Coordinates>& points, int dimension) {
    HullMeasures result;
    const auto d = static_cast<std::size_t>(dimension);
    if (dimension < 2 || points.size() < d + 1) return result;
    std::vector<coordT> flat;
    for (const auto& p : points) flat.insert(flat.end(), p.begin(), p.begin() + dimension);
    HullRun run;
    // Qt splits facets into simplices with d corners each, as the cone loop needs, and FA makes
    // qhull compute totvol and totarea.
    char command[] = "qhull Qt FA";
    qhT* qh = run.qh();
    if (qh_new_qhull(qh, dimension, static_cast<int>(points.size()), flat.data(), False, command, nullptr,
                     run.messages()) != 0) {
        return result;
    }
    result.volume = qh->totvol;
    result.area = qh->totarea;
    result.vertexCount = static_cast<std::size_t>(qh->num_vertices);
    result.centroid.assign(d, 0.0);
    // Sums determinants, which are d! times the cone volumes; the factor cancels in the final
    // division. A unit square coned to its centre gives four times 0.5, so 2 for an area of 1.
    double total = 0.0;
    std::vector<double> rows(d * d);
    facetT* facet = nullptr;
    FORALLfacets {
        std::vector<const double*> corners;
        vertexT* vertex = nullptr;
        vertexT** vertexp = nullptr;
        FOREACHvertex_(facet->vertices) corners.push_back(vertex->point);
        if (corners.size() != d) continue;
        for (std::size_t r = 0; r < d; ++r)
            for (std::size_t k = 0; k < d; ++k) rows[r * d + k] = corners[r][k] - qh->interior_point[k];
        const double volume = AbsDeterminant(rows, d);
        total += volume;
        for (std::size_t k = 0; k < d; ++k) {
            // A simplex has its centroid at the mean of its d + 1 corners, here the interior point
            // and the d facet corners.
            double sum = qh->interior_point[k];
            for (const double* c : corners) sum += c[k];
            result.centroid[k] += volume * sum / static_cast<double>(d + 1);
        }
    }
    // Written this way round so that a NaN total is rejected too.
    if (!(total > 0.0)) return result;
    for (double& x : result.centroid) x /= total;
    result.ok = true;
    return result;
}

}  // namespace qtest
