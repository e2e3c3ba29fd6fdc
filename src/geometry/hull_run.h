#pragma once
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

#include <libqhull_r/qhull_ra.h>
#include "geometry/hull_messages.h"

// The general hull computations of the library (facet corners of tied
// regions, facet measures in four or more dimensions), and the small
// determinant they are spared for simplices.

// Owns one reentrant hull computation, freed when it goes out of scope.
class HullRun {
public:
    explicit HullRun(std::FILE* messages) { qh_zero(&qh, messages); }
    ~HullRun() {
        qh_freeqhull(&qh, !qh_ALL);
        int currentLong = 0;
        int totalLong = 0;
        qh_memfreeshort(&qh, &currentLong, &totalLong);
    }
    HullRun(const HullRun&) = delete;
    HullRun& operator=(const HullRun&) = delete;
    qhT qh;
};

// |det| of the m x m matrix `rows` (overwritten), by elimination with
// partial pivoting.
inline double AbsDeterminant(std::vector<double>& rows, std::size_t m) {
    double det = 1.0;
    for (std::size_t c = 0; c < m; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < m; ++r)
            if (std::fabs(rows[r * m + c]) > std::fabs(rows[pivot * m + c])) pivot = r;
        if (rows[pivot * m + c] == 0.0) return 0.0;
        if (pivot != c)
            for (std::size_t k = 0; k < m; ++k) std::swap(rows[c * m + k], rows[pivot * m + k]);
        det *= rows[c * m + c];
        for (std::size_t r = c + 1; r < m; ++r) {
            const double factor = rows[r * m + c] / rows[c * m + c];
            for (std::size_t k = c; k < m; ++k) rows[r * m + k] -= factor * rows[c * m + k];
        }
    }
    return std::fabs(det);
}
