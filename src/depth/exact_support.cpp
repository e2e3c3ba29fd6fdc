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

// u projected onto the null space of the rows (each a z_i), exactly: u
// minus its part in their span, so that the points of the rows lie on the
// hyperplane of the result and the others, for a u near it, below it.
std::vector<mpq_class> ProjectOffRows(std::vector<std::vector<mpq_class>> rows, int d,
                                      const std::vector<mpq_class>& u) {
    // A basis of the rows' span by elimination.
    std::size_t rank = 0;
    for (int c = 0; c < d && rank < rows.size(); ++c) {
        std::size_t pivot = rank;
        while (pivot < rows.size() && sgn(rows[pivot][c]) == 0) ++pivot;
        if (pivot == rows.size()) continue;
        std::swap(rows[rank], rows[pivot]);
        for (std::size_t r = rank + 1; r < rows.size(); ++r) {
            if (sgn(rows[r][c]) == 0) continue;
            const mpq_class factor = rows[r][c] / rows[rank][c];
            for (int j = c; j < d; ++j) rows[r][j] -= factor * rows[rank][j];
        }
        ++rank;
    }
    rows.resize(rank);
    // Solve (B B^T) c = B u, then u - B^T c.
    const std::size_t k = rank;
    std::vector<std::vector<mpq_class>> g(k, std::vector<mpq_class>(k + 1));
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t b = 0; b < k; ++b) {
            for (int j = 0; j < d; ++j) g[a][b] += rows[a][j] * rows[b][j];
        }
        for (int j = 0; j < d; ++j) g[a][k] += rows[a][j] * u[static_cast<std::size_t>(j)];
    }
    for (std::size_t c = 0; c < k; ++c) {
        std::size_t pivot = c;
        while (sgn(g[pivot][c]) == 0) ++pivot;  // positive definite: never past k
        std::swap(g[c], g[pivot]);
        for (std::size_t r = 0; r < k; ++r) {
            if (r == c || sgn(g[r][c]) == 0) continue;
            const mpq_class factor = g[r][c] / g[c][c];
            for (std::size_t j = c; j <= k; ++j) g[r][j] -= factor * g[c][j];
        }
    }
    std::vector<mpq_class> normal = u;
    for (std::size_t a = 0; a < k; ++a) {
        const mpq_class coefficient = g[a][k] / g[a][a];
        for (int j = 0; j < d; ++j) normal[static_cast<std::size_t>(j)] -= coefficient * rows[a][j];
    }
    return normal;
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
    const std::vector<mpq_class> normal = ProjectOffRows(std::move(rows), d, u);
    return Supports(cloud, normal);
}

}  // namespace quorvel::depth
