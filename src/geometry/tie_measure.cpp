#include "geometry/tie_measure.h"

#include <algorithm>
#include <cmath>
#include "geometry/hull_run.h"  // AbsDeterminant

namespace quorvel::detail {

namespace {

// m! / (r_1! r_2! ...) for the runs of equal weights: how many distinct
// rearrangements the weights have.
std::size_t RearrangementCount(const float* w, std::size_t m) {
    double count = 1.0;
    std::size_t run = 1;
    for (std::size_t i = 1; i <= m; ++i) {
        count *= static_cast<double>(i);
        if (i < m && w[i] == w[i - 1]) {
            ++run;
            count /= static_cast<double>(run);
        } else {
            run = 1;
        }
    }
    return static_cast<std::size_t>(std::llround(count));
}

}  // namespace

double RearrangementVolume(const float* w, std::size_t m) {
    if (m == 0) return 0.0;
    std::vector<double> y(w, w + m);
    std::sort(y.begin(), y.end());
    // By the cones from the centre over the facets. The polytope of the
    // ascending weights y has a facet for every proper subset S of the
    // coordinates, of k elements: where the coordinates in S hold the k
    // smallest weights, sum_S x = y_1 + ... + y_k. It is the polytope of
    // y_1..y_k on S times that of y_k+1..y_m on the rest (orthogonal
    // subspaces), at the distance (k W / m - (y_1 + ... + y_k)) /
    // sqrt(k (m - k) / m) from the centre, W the sum. So the volume V of a
    // run of weights comes from those of its shorter runs:
    //   V(y_1..y_m) = sum_k C(m, k) h_k V(y_1..y_k) V(y_k+1..y_m) / (m - 1),
    // with V = 1 for a single weight (a point); every term is >= 0. A
    // tie's facets, of lower dimension, come out with volume 0.
    std::vector<double> volume((m + 1) * (m + 1), 0.0);  // of the run [i, j) at i * (m + 1) + j
    const auto at = [&](std::size_t i, std::size_t j) -> double& { return volume[i * (m + 1) + j]; };
    for (std::size_t i = 0; i < m; ++i) at(i, i + 1) = 1.0;
    for (std::size_t length = 2; length <= m; ++length) {
        const double n = static_cast<double>(length);
        for (std::size_t i = 0; i + length <= m; ++i) {
            const std::size_t j = i + length;
            double sum = 0.0;
            for (std::size_t r = i; r < j; ++r) sum += y[r];
            double lower = 0.0;
            double choose = 1.0;
            double total = 0.0;
            for (std::size_t k = 1; k < length; ++k) {
                const double kk = static_cast<double>(k);
                lower += y[i + k - 1];
                choose = choose * (n - kk + 1.0) / kk;
                const double height = std::max(0.0, kk * sum / n - lower) / std::sqrt(kk * (n - kk) / n);
                total += choose * height * at(i, i + k) * at(i + k, j);
            }
            at(i, j) = total / (n - 1.0);
        }
    }
    return m == 1 ? 0.0 : at(0, m);
}

TieMeasurer::TieMeasurer(const Region& region)
    : region_(region), d_(region.dimension > 0 ? static_cast<std::size_t>(region.dimension) : 0), rows_(d_ * d_) {}

bool TieMeasurer::FacetUsable(std::size_t f) const {
    const std::size_t begin = region_.tieStarts[f];
    const std::size_t end = region_.tieStarts[f + 1];
    if (begin > end || end > region_.ties.size()) return false;
    const std::size_t points = region_.PointCount();
    const std::size_t positions = region_.weights.size();
    std::size_t dimensions = 0;
    std::size_t vertices = 1;
    for (std::size_t r = begin; r < end;) {
        if (end - r < 2) return false;
        const int start = region_.ties[r];
        const int size = region_.ties[r + 1];
        if (start < 0 || size < 2 || static_cast<std::size_t>(start) + static_cast<std::size_t>(size) > positions ||
            end - r - 2 < static_cast<std::size_t>(size)) {
            return false;
        }
        for (int j = 0; j < size; ++j) {
            const int p = region_.ties[r + 2 + static_cast<std::size_t>(j)];
            if (p < 0 || static_cast<std::size_t>(p) >= points) return false;
        }
        dimensions += static_cast<std::size_t>(size) - 1;
        vertices *= RearrangementCount(region_.weights.data() + start, static_cast<std::size_t>(size));
        r += 2 + static_cast<std::size_t>(size);
    }
    const std::size_t listed = region_.vertexStarts[f + 1] - region_.vertexStarts[f];
    return dimensions + 1 == d_ && vertices == listed;
}

bool TieMeasurer::Usable() {
    const std::size_t facets = region_.FacetCount();
    if (d_ < 4 || facets == 0 || region_.tieStarts.size() != facets + 1 || region_.vertexStarts.size() != facets + 1 ||
        region_.sortedPoints.size() != region_.PointCount() * d_) {
        return false;
    }
    for (std::size_t f = 0; f < facets; ++f) {
        if (!FacetUsable(f)) return false;
    }
    return true;
}

double TieMeasurer::VolumeAt(int start, int size) {
    const long long key = static_cast<long long>(start) * static_cast<long long>(d_ + 1) + size;
    const auto known = volumes_.find(key);
    if (known != volumes_.end()) return known->second;
    const double volume = RearrangementVolume(region_.weights.data() + start, static_cast<std::size_t>(size));
    volumes_.emplace(key, volume);
    return volume;
}

double TieMeasurer::Area(std::size_t f) {
    const float* normal = region_.normals.data() + f * d_;
    const float* sorted = region_.sortedPoints.data();
    double length = 0.0;
    for (std::size_t k = 0; k < d_; ++k) length += static_cast<double>(normal[k]) * normal[k];
    length = std::sqrt(length);
    if (!(length > 0.0)) return 0.0;
    double factor = 1.0;
    std::size_t row = 0;
    for (std::size_t r = region_.tieStarts[f]; r < region_.tieStarts[f + 1];) {
        const int start = region_.ties[r];
        const auto size = static_cast<std::size_t>(region_.ties[r + 1]);
        const int* members = region_.ties.data() + r + 2;
        factor *= VolumeAt(start, static_cast<int>(size)) / std::sqrt(static_cast<double>(size));
        const float* last = sorted + static_cast<std::size_t>(members[size - 1]) * d_;
        for (std::size_t j = 0; j + 1 < size; ++j, ++row) {
            const float* p = sorted + static_cast<std::size_t>(members[j]) * d_;
            for (std::size_t k = 0; k < d_; ++k)
                rows_[row * d_ + k] = static_cast<double>(p[k]) - static_cast<double>(last[k]);
        }
        r += 2 + size;
    }
    for (std::size_t k = 0; k < d_; ++k) rows_[row * d_ + k] = static_cast<double>(normal[k]) / length;
    return factor * AbsDeterminant(rows_, d_);
}

}  // namespace quorvel::detail
