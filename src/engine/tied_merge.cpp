/*
 * Groups flat pieces by the hyperplane they lie on, in one pass over the pieces. The first piece
 * found on a hyperplane becomes its representative and is filed in a hash table under the grid
 * cell of its normal. Each later piece looks through the cells around its own and is compared with
 * the representatives there, not with other members. The result therefore depends on the order of
 * the pieces, and indices are given out in order of first appearance.
 */
#include "engine/tied_merge.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

// Normals of one hyperplane agree far better than this; a cell of this size
// holds few facets of a large region.
constexpr double kCell = 0.02;

// Two cells may share a hash. That costs only time, since each entry found is compared by its
// normal and vertices before it is accepted.
std::uint64_t CellHash(const std::vector<long long>& cell) {
    std::uint64_t h = 1469598103934665603ull;
    for (long long c : cell) {
        h ^= static_cast<std::uint64_t>(c) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 1099511628211ull;
    }
    return h;
}

bool Within(const TiedPiece& plane, const TiedPiece& piece, const std::vector<double>& vertices, std::size_t d,
            double tolerance) {
    for (std::size_t v = 0; v < piece.vertexCount; ++v) {
        const double* x = vertices.data() + (piece.firstVertex + v) * d;
        double dot = 0.0;
        for (std::size_t k = 0; k < d; ++k) dot += plane.normal[k] * x[k];
        // Written as a negated <= so that a NaN distance is rejected. A piece without vertices
        // passes.
        if (!(std::fabs(dot - plane.level) <= tolerance)) return false;
    }
    return true;
}

}  // namespace

std::vector<std::size_t> MergePieces(const std::vector<TiedPiece>& pieces, const std::vector<double>& vertices,
                                     int dimension, double tolerance, std::size_t& count) {
    const auto d = static_cast<std::size_t>(dimension);
    std::vector<std::size_t> hyperplane(pieces.size());
    std::vector<std::size_t> representative;  // the first piece of each hyperplane
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells;
    std::vector<long long> cell(d);
    std::vector<long long> neighbour(d);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const TiedPiece& p = pieces[i];
        // Floor, not truncation, keeps the cells equally wide across zero: -0.01 falls in cell -1
        // and 0.01 in cell 0.
        for (std::size_t k = 0; k < d; ++k) cell[k] = static_cast<long long>(std::floor(p.normal[k] / kCell));
        std::size_t found = representative.size();
        // The 3^d cells around the normal's.
        std::size_t combinations = 1;
        for (std::size_t k = 0; k < d; ++k) combinations *= 3;
        for (std::size_t c = 0; c < combinations && found == representative.size(); ++c) {
            std::size_t rest = c;
            for (std::size_t k = 0; k < d; ++k) {
                // The base-3 digits of c are the offsets plus one: for d = 2, c = 5 has digits 2
                // and 1, so the offsets are +1 and 0.
                neighbour[k] = cell[k] + static_cast<long long>(rest % 3) - 1;
                rest /= 3;
            }
            const auto it = cells.find(CellHash(neighbour));
            if (it == cells.end()) continue;
            for (std::size_t h : it->second) {
                const TiedPiece& r = pieces[representative[h]];
                bool close = true;
                for (std::size_t k = 0; k < d && close; ++k) close = std::fabs(r.normal[k] - p.normal[k]) <= kCell;
                // Both directions are needed: a tiny piece can lie near a plane it is tilted
                // against, and only the larger piece's vertices, measured from the tiny one's
                // plane, show the tilt.
                if (close && Within(r, p, vertices, d, tolerance) && Within(p, r, vertices, d, tolerance)) {
                    found = h;
                    break;
                }
            }
        }
        if (found == representative.size()) {
            representative.push_back(i);
            // `found` still holds the size from before the push, which is the index of the new
            // representative.
            cells[CellHash(cell)].push_back(found);
        }
        hyperplane[i] = found;
    }
    count = representative.size();
    return hyperplane;
}
