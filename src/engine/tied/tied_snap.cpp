#include "engine/tied/tied_snap.h"

namespace {

using Wide = __int128;

// Differences below this bound keep every minor of d <= 4 and its sums
// within 127 bits: 3! * (2^40)^3 < 2^123.
constexpr long long kSmallDifference = 1LL << 40;

Wide Magnitude(Wide x) { return x < 0 ? -x : x; }

// Euclid's algorithm on magnitudes. A zero argument yields the other's magnitude, so Gcd(0, -6) is
// 6 and a running divisor can start at 0; the result is 0 only when both arguments are.
Wide Gcd(Wide a, Wide b) {
    a = Magnitude(a);
    b = Magnitude(b);
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The reduced, oriented normal of d - 1 rows of small differences (d <= 4)
// in 128-bit integers; false when the rows are dependent.
bool SmallCross(const std::vector<long long>& rows, int d, const std::vector<double>& orientation, exact::Row& normal) {
    Wide cross[4] = {0, 0, 0, 0};
    const long long* r = rows.data();
    if (d == 2) {
        cross[0] = r[1];
        cross[1] = -static_cast<Wide>(r[0]);
    } else if (d == 3) {
        const long long* a = r;
        const long long* b = r + 3;
        // One factor of each product is widened first: two differences just under 2^40 multiply to
        // nearly 2^80, which 64 bits cannot hold.
        cross[0] = static_cast<Wide>(a[1]) * b[2] - static_cast<Wide>(a[2]) * b[1];
        cross[1] = static_cast<Wide>(a[2]) * b[0] - static_cast<Wide>(a[0]) * b[2];
        cross[2] = static_cast<Wide>(a[0]) * b[1] - static_cast<Wide>(a[1]) * b[0];
    } else {
        // Component j: (-1)^j times the minor without column j.
        for (int j = 0; j < 4; ++j) {
            int c[3];
            for (int k = 0, m = 0; k < 4; ++k)
                if (k != j) c[m++] = k;
            const long long* a = r;
            const long long* b = r + 4;
            const long long* e = r + 8;
            const Wide minor = static_cast<Wide>(a[c[0]]) *
                                   (static_cast<Wide>(b[c[1]]) * e[c[2]] - static_cast<Wide>(b[c[2]]) * e[c[1]]) -
                               static_cast<Wide>(a[c[1]]) *
                                   (static_cast<Wide>(b[c[0]]) * e[c[2]] - static_cast<Wide>(b[c[2]]) * e[c[0]]) +
                               static_cast<Wide>(a[c[2]]) *
                                   (static_cast<Wide>(b[c[0]]) * e[c[1]] - static_cast<Wide>(b[c[1]]) * e[c[0]]);
            cross[j] = j % 2 == 0 ? minor : -minor;
        }
    }
    Wide divisor = 0;
    double along = 0.0;
    for (int k = 0; k < d; ++k) {
        divisor = Gcd(divisor, cross[k]);
        // Only the sign of this sum is used; the components themselves stay exact integers.
        along += static_cast<double>(cross[k]) * orientation[k];
    }
    // Every component is zero, so the rows are dependent. Returning here leaves `normal` as it was
    // and keeps the division below from dividing by zero.
    if (divisor == 0) return false;
    normal.assign(static_cast<std::size_t>(d), exact::Integer(0));
    for (int k = 0; k < d; ++k) {
        // Rows (2,0,0) and (0,4,0) give the cross product (0,0,8) and divisor 8, hence (0,0,1), or
        // (0,0,-1) when the third coordinate of the orientation is negative.
        Wide x = cross[k] / divisor;
        if (along < 0.0) x = -x;
        // Through two 64-bit halves: the reduced components fit in 127 bits.
        const bool negative = x < 0;
        const Wide m = Magnitude(x);
        exact::Integer value = static_cast<unsigned long long>(m >> 64);
        value <<= 64;
        // The mask must be unsigned: it widens to 64 zero bits above 64 ones, where a signed -1
        // would widen to all ones and keep the high half too.
        value += static_cast<unsigned long long>(m & ~static_cast<unsigned long long>(0));
        normal[static_cast<std::size_t>(k)] = negative ? exact::Integer(-value) : value;
    }
    return true;
}

}  // namespace

bool SnappedNormal(const std::vector<exact::Row>& points, const std::vector<long long>& small,
                   const std::vector<int>& order, const std::vector<int>& groupStarts,
                   const std::vector<int>& groupSizes, const std::vector<double>& orientation, int dimension,
                   exact::Row& normal) {
    const auto d = static_cast<std::size_t>(dimension);
    // The usual facet of the perturbed walk has d points in its groups, so
    // d - 1 differences: for small integers its normal is their cross
    // product in 128 bits, which is zero exactly when they are dependent.
    int differences = 0;
    // Groups of 3 and 2 points give 2 + 1 = 3 differences, just enough for d = 4.
    for (int size : groupSizes) differences += size - 1;
    if (!small.empty() && dimension >= 2 && dimension <= 4 && differences == dimension - 1) {
        std::vector<long long> rows;
        rows.reserve(static_cast<std::size_t>(differences) * d);
        bool fits = true;
        for (std::size_t g = 0; g < groupStarts.size() && fits; ++g) {
            const int s = groupStarts[g];
            // Differences of neighbours in a group suffice: any other difference within the group
            // is a sum of these, so the span is the same.
            for (int j = 0; j + 1 < groupSizes[g] && fits; ++j) {
                const long long* lower = small.data() + static_cast<std::size_t>(order[s + j]) * d;
                const long long* upper = small.data() + static_cast<std::size_t>(order[s + j + 1]) * d;
                for (std::size_t k = 0; k < d; ++k) {
                    const long long x = upper[k] - lower[k];
                    // One large coordinate ends both outer loops. The rows gathered so far are
                    // dropped and the exact route below starts again from `points`.
                    if (x >= kSmallDifference || x <= -kSmallDifference) fits = false;
                    rows.push_back(x);
                }
            }
        }
        // This answer is final, also when it is false: dependence was decided exactly, so the
        // elimination would not find otherwise.
        if (fits) return SmallCross(rows, dimension, orientation, normal);
    }
    std::vector<exact::Row> rows;
    for (std::size_t g = 0; g < groupStarts.size(); ++g) {
        const int s = groupStarts[g];
        for (int j = 0; j + 1 < groupSizes[g]; ++j) {
            const exact::Row& lower = points[static_cast<std::size_t>(order[s + j])];
            const exact::Row& upper = points[static_cast<std::size_t>(order[s + j + 1])];
            exact::Row difference(d);
            for (std::size_t k = 0; k < d; ++k) difference[k] = upper[k] - lower[k];
            rows.push_back(std::move(difference));
        }
    }
    if (exact::Eliminate(rows, dimension) != dimension - 1) return false;
    // CrossOf gets only the first d - 1 rows, so this counts on Eliminate leaving the independent
    // ones at the front.
    rows.resize(d - 1);
    normal = exact::CrossOf(rows, dimension);
    exact::ReduceAndOrient(normal, orientation);
    return true;
}

bool SortedAlong(const exact::ExactProjection& along, const std::vector<int>& order) {
    for (std::size_t q = 1; q < order.size(); ++q) {
        if (along.Compare(order[q - 1], order[q]) > 0) return false;
    }
    return true;
}

void SortPieceExactly(const exact::ExactProjection& along, std::vector<int>& order, std::vector<int>& groupStarts) {
    std::vector<int> firsts(groupStarts.size());
    for (std::size_t g = 0; g < groupStarts.size(); ++g) firsts[g] = order[static_cast<std::size_t>(groupStarts[g])];
    exact::StableSortRun(order.begin(), order.end(), [&](int a, int b) { return along.Compare(a, b) < 0; });
    std::vector<int> position(order.size());
    for (std::size_t q = 0; q < order.size(); ++q) position[static_cast<std::size_t>(order[q])] = static_cast<int>(q);
    for (std::size_t g = 0; g < groupStarts.size(); ++g) groupStarts[g] = position[static_cast<std::size_t>(firsts[g])];
}
