#include "engine/tied/tied_checks.h"

#include <cmath>
#include <vector>

Closure::Closure(int dimension) : d_(dimension < 2 ? 0 : static_cast<std::size_t>(dimension)), sum_(d_, 0.0) {}

void Closure::Add(const double* normal, const std::vector<double>& corners, double volume) {
    if (d_ == 0 || failed_) return;
    const std::size_t count = corners.size() / d_;
    if (d_ == 2) {
        if (count != 2) {
            failed_ = true;
            return;
        }
        const double dx = corners[2] - corners[0];
        const double dy = corners[3] - corners[1];
        volume = std::sqrt(dx * dx + dy * dy);
    } else if (d_ == 3) {
        // Half the sum of the cross products of a fan from the first corner.
        double area[3] = {0.0, 0.0, 0.0};
        const double* o = corners.data();
        for (std::size_t v = 1; v + 1 < count; ++v) {
            const double* a = o + v * 3;
            const double* b = o + (v + 1) * 3;
            const double e[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]};
            const double g[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
            area[0] += 0.5 * (e[1] * g[2] - e[2] * g[1]);
            area[1] += 0.5 * (e[2] * g[0] - e[0] * g[2]);
            area[2] += 0.5 * (e[0] * g[1] - e[1] * g[0]);
        }
        volume = area[0] * normal[0] + area[1] * normal[1] + area[2] * normal[2];
    }
    // In the plane the length of an edge; above, a facet seen from inside
    // or of no area shows as a volume that is not positive.
    if (d_ >= 3 && !(volume > 0.0)) {
        failed_ = true;
        return;
    }
    for (std::size_t k = 0; k < d_; ++k) sum_[k] += volume * normal[k];
    total_ += volume;
}

bool Closure::Closed(double relative) const {
    if (d_ == 0) return true;
    if (failed_) return false;
    double length = 0.0;
    for (double s : sum_) length += s * s;
    return std::sqrt(length) <= relative * total_;
}

bool Closed(const std::vector<TiedFacet>& facets, int dimension, double relative) {
    Closure closure(dimension);
    for (const TiedFacet& f : facets) {
        if (dimension >= 4 && f.normal.size() != static_cast<std::size_t>(dimension)) return false;
        closure.Add(f.normal.data(), f.corners, f.volume);
    }
    return closure.Closed(relative);
}
