#include "depth/exact_support.h"

#include <algorithm>
#include <cmath>

namespace quorvel::depth {

namespace {

// Points whose projection lies within this share of the largest length
// below the supporting hyperplane count as on it.
constexpr double kNear = 1e-7;

// max_i <u, z_i> <= 0 and some < 0, exactly.
bool Supports(const ExactCloud& cloud, const std::vector<mpq_class>& u) {
    bool below = false;
    mpq_class dot;
    for (int i = 0; i < cloud.Count(); ++i) {
        dot = 0;
        for (int j = 0; j < cloud.Dimension(); ++j) dot += u[static_cast<std::size_t>(j)] * cloud.At(i, j);
        const int sign = sgn(dot);
        if (sign > 0) return false;
        below = below || sign < 0;
    }
    return below;
}

// The normal of the rows (each a z_i), when they span a space of
// dimension d - 1: a null vector by exact elimination.
bool NullVector(std::vector<std::vector<mpq_class>> rows, int d, std::vector<mpq_class>& normal) {
    std::vector<int> pivotColumn;
    std::size_t rank = 0;
    for (int c = 0; c < d && rank < rows.size(); ++c) {
        std::size_t pivot = rank;
        while (pivot < rows.size() && sgn(rows[pivot][c]) == 0) ++pivot;
        if (pivot == rows.size()) continue;
        std::swap(rows[rank], rows[pivot]);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r == rank || sgn(rows[r][c]) == 0) continue;
            const mpq_class factor = rows[r][c] / rows[rank][c];
            for (int j = c; j < d; ++j) rows[r][j] -= factor * rows[rank][j];
        }
        pivotColumn.push_back(c);
        ++rank;
    }
    if (static_cast<int>(rank) != d - 1) return false;
    int free = 0;
    while (std::find(pivotColumn.begin(), pivotColumn.end(), free) != pivotColumn.end()) ++free;
    normal.assign(static_cast<std::size_t>(d), 0);
    normal[static_cast<std::size_t>(free)] = 1;
    for (std::size_t r = 0; r < rank; ++r) {
        const int c = pivotColumn[r];
        normal[static_cast<std::size_t>(c)] = -rows[r][free] / rows[r][c];
    }
    return true;
}

}  // namespace

bool ExactlySupporting(const ExactCloud& cloud, const std::vector<double>& direction) {
    const int d = cloud.Dimension();
    if (direction.size() != static_cast<std::size_t>(d)) return false;
    for (const double c : direction) {
        if (!std::isfinite(c)) return false;
    }
    std::vector<mpq_class> u(direction.begin(), direction.end());
    if (Supports(cloud, u)) return true;
    // The points nearly on the hyperplane <u, z> = 0, in double.
    std::vector<double> projection(static_cast<std::size_t>(cloud.Count()));
    double longest = 0.0;
    for (int i = 0; i < cloud.Count(); ++i) {
        double p = 0.0;
        double length = 0.0;
        for (int j = 0; j < d; ++j) {
            const double z = cloud.At(i, j).get_d();
            p += direction[static_cast<std::size_t>(j)] * z;
            length += std::fabs(direction[static_cast<std::size_t>(j)] * z);
        }
        projection[static_cast<std::size_t>(i)] = p;
        longest = std::max(longest, length);
    }
    std::vector<std::vector<mpq_class>> rows;
    for (int i = 0; i < cloud.Count() && rows.size() < 64; ++i) {
        if (std::fabs(projection[static_cast<std::size_t>(i)]) > kNear * longest) continue;
        std::vector<mpq_class> row(static_cast<std::size_t>(d));
        bool zero = true;
        for (int j = 0; j < d; ++j) {
            row[static_cast<std::size_t>(j)] = cloud.At(i, j);
            zero = zero && sgn(cloud.At(i, j)) == 0;
        }
        if (!zero) rows.push_back(std::move(row));
    }
    std::vector<mpq_class> normal;
    if (!NullVector(rows, d, normal)) return false;
    // Oriented along the direction.
    mpq_class along = 0;
    for (int j = 0; j < d; ++j) along += normal[static_cast<std::size_t>(j)] * direction[static_cast<std::size_t>(j)];
    if (sgn(along) < 0) {
        for (mpq_class& c : normal) c = -c;
    }
    return Supports(cloud, normal);
}

}  // namespace quorvel::depth
