/*
 * Adds up each facet's volume times its unit normal and compares the length of that sum with the
 * total volume; a facet of unusable shape or volume ends the check with false.
 */
#include "engine/tied/tied_checks.h"

#include <cmath>
#include <vector>

bool Closed(const std::vector<TiedFacet>& facets, int dimension, double relative) {
    if (dimension < 2) return true;
    const auto d = static_cast<std::size_t>(dimension);
    std::vector<double> sum(d, 0.0);
    double total = 0.0;
    for (const TiedFacet& f : facets) {
        const std::size_t count = f.corners.size() / d;
        double volume = 0.0;
        if (dimension >= 4) {
            volume = f.volume;
            // The negated comparison refuses NaN as well as zero and negative volumes.
            if (!(volume > 0.0) || f.normal.size() != d) return false;
        } else if (dimension == 2) {
            if (count != 2) return false;
            const double dx = f.corners[2] - f.corners[0];
            const double dy = f.corners[3] - f.corners[1];
            volume = std::sqrt(dx * dx + dy * dy);
        } else {
            // Half the sum of the cross products of a fan from the first corner.
            double area[3] = {0.0, 0.0, 0.0};
            const double* o = f.corners.data();
            for (std::size_t v = 1; v + 1 < count; ++v) {
                const double* a = o + v * 3;
                const double* b = o + (v + 1) * 3;
                const double e[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]};
                const double g[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
                area[0] += 0.5 * (e[1] * g[2] - e[2] * g[1]);
                area[1] += 0.5 * (e[2] * g[0] - e[0] * g[2]);
                area[2] += 0.5 * (e[0] * g[1] - e[1] * g[0]);
            }
            // Projecting on the normal gives the area a sign: corners running clockwise about it,
            // or fewer than three, give no positive volume and are refused.
            volume = area[0] * f.normal[0] + area[1] * f.normal[1] + area[2] * f.normal[2];
            if (!(volume > 0.0)) return false;
        }
        for (std::size_t k = 0; k < d; ++k) sum[k] += volume * f.normal[k];
        total += volume;
    }
    double length = 0.0;
    for (double s : sum) length += s * s;
    // The four edges of a unit square cancel to 0 against a total of 4; an empty list passes as 0
    // <= 0, and a NaN sum fails.
    return std::sqrt(length) <= relative * total;
}
