/*
 * Computes corners of a three-dimensional region exactly, as weighted sums of integer points, and
 * rounds them only on output. The constructor turns weights and points into integers and picks one
 * of two number types, 64-bit with 128-bit intermediates or arbitrary precision, which the other
 * methods then follow. Start stores the sum of one order, and Add appends a candidate by applying
 * only what a rearrangement of that order changes, so Start has to come first. Polygon takes
 * candidates by index, checks that they lie on a facet's plane and returns the indices of their
 * convex hull. Rounded and InDouble turn a candidate into coordinates, and Release drops the
 * candidates.
 */
#include "engine/tied/space_corners.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace exact {

namespace {

// The position of the highest set bit, counted from 1: 5 gives 3, and 2^64 gives 65 through the
// upper half. Zero is handled apart because __builtin_clzll is undefined for it.
int BitLength(unsigned __int128 x) {
    const auto high = static_cast<unsigned long long>(x >> 64);
    if (high != 0) return 128 - __builtin_clzll(high);
    const auto low = static_cast<unsigned long long>(x);
    return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// Zero is handled apart here too, since msb has no answer for a number without a set bit.
int BitLength(const Integer& x) { return x == 0 ? 0 : static_cast<int>(boost::multiprecision::msb(x)) + 1; }

// a / b to nearest single precision, for a > 0 and b > 0: the quotient
// scaled to between 2^61 and 2^63, its last bit set when the division
// leaves a remainder (below every bit a float keeps, so that it decides
// only ties), converted once and scaled back exactly.
template <typename U>
float PositiveQuotient(const U& a, const U& b) {
    // With bit lengths la and lb, a / b lies between 2^(la - lb - 1) and 2^(la - lb + 1), so this
    // shift puts the quotient between 2^61 and 2^63, within a signed 64-bit integer. For 1 / 3 the
    // lengths are 1 and 2, the shift is 63, and q = 2^63 / 3 is about 3.07e18 with remainder 2, so
    // its last bit is set.
    const int shift = 62 - (BitLength(a) - BitLength(b));
    U q;
    U r;
    if (shift >= 0) {
        const U scaled = a << shift;
        q = scaled / b;
        r = scaled % b;
    } else {
        // A negative shift scales the divisor up instead of a down, so that no bit of a is lost
        // before the remainder is taken.
        const U scaled = b << -shift;
        q = a / scaled;
        r = a % scaled;
    }
    auto digits = static_cast<long long>(q);
    if (r != 0) digits |= 1;
    return std::ldexp(static_cast<float>(digits), -shift);
}

double ToDouble(long long x) { return static_cast<double>(x); }
double ToDouble(const Integer& x) { return x.convert_to<double>(); }

// Needed for 64-bit sums only: the branch that calls it is discarded when the sums are Integer
// already.
Integer ToInteger(long long x) { return Integer(x); }

long long Sign(__int128 x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
long long Sign(const Integer& x) { return x.sign(); }

// (b - a) x (c - a) in the coordinates i and j of three rows.
template <typename C, typename W>
W Turn(const C* a, const C* b, const C* c, int i, int j) {
    // Widened to W before subtracting, so that neither the differences nor their products are
    // formed in the narrower C. Positive for a left turn: (0,0), (1,0), (0,1) gives 1.
    return (W(b[i]) - W(a[i])) * (W(c[j]) - W(a[j])) - (W(b[j]) - W(a[j])) * (W(c[i]) - W(a[i]));
}

}  // namespace

// Requires y > 0. The magnitude is rounded and the sign put back afterwards, so x and -x round to
// opposite values; zero returns early because the quotient needs a positive numerator.
float RoundedQuotient(__int128 x, __int128 y) {
    if (x == 0) return 0.0f;
    const auto a = static_cast<unsigned __int128>(x < 0 ? -x : x);
    const float q = PositiveQuotient(a, static_cast<unsigned __int128>(y));
    return x < 0 ? -q : q;
}

float RoundedQuotient(const Integer& x, const Integer& y) {
    if (x == 0) return 0.0f;
    // The explicit Integer turns the library's expression for abs(x) into a number, so that both
    // arguments deduce the same type.
    const float q = PositiveQuotient(Integer(abs(x)), y);
    return x < 0 ? -q : q;
}

SpaceCorners::SpaceCorners(const std::vector<Row>& points, int decimalExponent, const std::vector<float>& weights,
                           const std::vector<int>& weightedPositions, bool narrowAllowed)
    : weightedPositions_(weightedPositions) {
    // w = m 2^(e - 24) with a whole m of 24 bits; over the common 2^-shift
    // every weight is whole.
    int shift = 0;
    // For weights 0.5 and 0.25, e is 0 and -1, so the shift becomes 25. Both have m = 2^23, and
    // the whole weights are 2^24 and 2^23, still two to one.
    for (int p : weightedPositions) {
        int e = 0;
        std::frexp(weights[static_cast<std::size_t>(p)], &e);
        shift = std::max(shift, 24 - e);
    }
    std::vector<Integer> integerWeights;
    denominator_ = 0;
    for (int p : weightedPositions) {
        int e = 0;
        const double fraction = std::frexp(static_cast<double>(weights[static_cast<std::size_t>(p)]), &e);
        Integer m = static_cast<long long>(std::ldexp(fraction, 24));
        m <<= static_cast<unsigned>(shift - (24 - e));
        // Dividing by the sum of the whole weights makes a candidate a weighted mean, so the
        // common factor 2^shift cancels and is not stored.
        denominator_ += m;
        integerWeights.push_back(std::move(m));
    }
    Integer largestPoint = 0;
    for (const Row& x : points)
        for (const Integer& c : x) largestPoint = std::max(largestPoint, Integer(abs(c)));
    // At most one of these two loops runs: a positive exponent multiplies the numerators, a
    // negative one the denominator. With exponent -2, whole weights 1 and 1 and coordinates 150
    // and 250, the result is 400 / (2 * 100) = 2.
    numeratorScale_ = 1;
    for (int k = 0; k < decimalExponent; ++k) numeratorScale_ *= 10;
    for (int k = 0; k < -decimalExponent; ++k) denominator_ *= 10;
    // Every sum of weights times points, and every difference of two, fits
    // in 64 bits; the turns' products of two differences then in 128.
    Integer weightSum = 0;
    for (const Integer& m : integerWeights) weightSum += m;
    const Integer sumBound = weightSum * largestPoint;
    largestCandidate_ = sumBound.convert_to<double>();
    // For weights that are not negative, a sum stays below 2^61, a difference of two below 2^62, a
    // product of differences below 2^124 and a turn below 2^125.
    narrow_ = narrowAllowed && sumBound < (Integer(1) << 61);
    // PositiveQuotient shifts a numerator up to 62 bits more than the denominator has; a
    // denominator below 2^62 keeps that within 124 bits. Where this fails, Rounded uses arbitrary
    // precision even though the sums are narrow.
    narrowRounding_ = narrow_ && denominator_ < (Integer(1) << 62) && sumBound * numeratorScale_ < (Integer(1) << 125);
    if (narrowRounding_) {
        narrowDenominator_ = denominator_.convert_to<long long>();
        narrowNumeratorScale_ = numeratorScale_.convert_to<long long>();
    }
    // Fills whichever representation was chosen: weights in the order of weightedPositions_,
    // points flattened three coordinates each, which the indexing by 3 elsewhere relies on.
    auto fill = [&](auto& sums) {
        using C = typename std::decay_t<decltype(sums.weights)>::value_type;
        for (const Integer& m : integerWeights) sums.weights.push_back(static_cast<C>(m));
        for (const Row& x : points)
            for (const Integer& c : x) sums.points.push_back(static_cast<C>(c));
        sums.base.assign(3, C(0));
    };
    if (narrow_) {
        fill(narrowSums_);
    } else {
        fill(wideSums_);
    }
}

// Sets the base to the full sum for `order`. Candidates already added are left as they are, so one
// list can gather those of several orders.
template <typename C, typename W>
void SpaceCorners::StartIn(Sums<C, W>& s, const std::vector<int>& order) {
    W sum[3] = {0, 0, 0};
    for (std::size_t q = 0; q < weightedPositions_.size(); ++q) {
        const C* x =
            s.points.data() + static_cast<std::size_t>(order[static_cast<std::size_t>(weightedPositions_[q])]) * 3;
        for (int k = 0; k < 3; ++k) sum[k] += W(s.weights[q]) * W(x[k]);
    }
    for (int k = 0; k < 3; ++k) s.base[static_cast<std::size_t>(k)] = static_cast<C>(sum[k]);
}

// The candidate is the base plus w * (new point - old point) for the positions that changed: a
// weight of 3 whose coordinate goes from 2 to 5 adds 9. `order` must be the one last given to
// Start, and `arranged` may differ from it only inside the groups, because changes elsewhere are
// not looked at.
template <typename C, typename W>
void SpaceCorners::AddIn(Sums<C, W>& s, const std::vector<int>& order, const std::vector<int>& arranged,
                         const std::vector<int>& groupStarts, const std::vector<int>& groupSizes) {
    W sum[3] = {W(s.base[0]), W(s.base[1]), W(s.base[2])};
    for (std::size_t g = 0; g < groupStarts.size(); ++g) {
        for (int q = groupStarts[g]; q < groupStarts[g] + groupSizes[g]; ++q) {
            if (arranged[static_cast<std::size_t>(q)] == order[static_cast<std::size_t>(q)]) continue;
            // The weight of position q, when it is not zero.
            const auto at = std::lower_bound(weightedPositions_.begin(), weightedPositions_.end(), q);
            if (at == weightedPositions_.end() || *at != q) continue;
            const W w(s.weights[static_cast<std::size_t>(at - weightedPositions_.begin())]);
            const C* now = s.points.data() + static_cast<std::size_t>(arranged[static_cast<std::size_t>(q)]) * 3;
            const C* was = s.points.data() + static_cast<std::size_t>(order[static_cast<std::size_t>(q)]) * 3;
            for (int k = 0; k < 3; ++k) sum[k] += w * (W(now[k]) - W(was[k]));
        }
    }
    for (int k = 0; k < 3; ++k) s.candidates.push_back(static_cast<C>(sum[k]));
}

void SpaceCorners::Start(const std::vector<int>& order) {
    if (narrow_) {
        StartIn(narrowSums_, order);
    } else {
        StartIn(wideSums_, order);
    }
}

void SpaceCorners::Add(const std::vector<int>& order, const std::vector<int>& arranged,
                       const std::vector<int>& groupStarts, const std::vector<int>& groupSizes) {
    if (narrow_) {
        AddIn(narrowSums_, order, arranged, groupStarts, groupSizes);
    } else {
        AddIn(wideSums_, order, arranged, groupStarts, groupSizes);
    }
}

std::size_t SpaceCorners::Count() const {
    return (narrow_ ? narrowSums_.candidates.size() : wideSums_.candidates.size()) / 3;
}

// Compares exactly, so a candidate even one unit off the support level fails the whole list. An
// empty list passes.
template <typename C, typename W>
bool SpaceCorners::OnPlane(const Sums<C, W>& s, const std::vector<W>& normal, const std::vector<int>& sorted,
                           const std::vector<std::size_t>& indices) const {
    // The region's support along the normal is at the point of the sorted
    // order.
    W support[3] = {0, 0, 0};
    for (std::size_t q = 0; q < weightedPositions_.size(); ++q) {
        const C* x =
            s.points.data() + static_cast<std::size_t>(sorted[static_cast<std::size_t>(weightedPositions_[q])]) * 3;
        for (int k = 0; k < 3; ++k) support[k] += W(s.weights[q]) * W(x[k]);
    }
    const W level = normal[0] * support[0] + normal[1] * support[1] + normal[2] * support[2];
    for (std::size_t i : indices) {
        const C* c = s.candidates.data() + i * 3;
        if (normal[0] * W(c[0]) + normal[1] * W(c[1]) + normal[2] * W(c[2]) != level) return false;
    }
    return true;
}

template <typename C, typename W>
bool SpaceCorners::PolygonIn(const Sums<C, W>& s, const Row& normal, const std::vector<int>& sorted,
                             std::vector<std::size_t>& indices, std::vector<std::size_t>& corners,
                             bool& offPlane) const {
    // The plane test in 128 bits where the normal keeps every product and
    // sum in range, in arbitrary precision otherwise.
    double normalSize = 0.0;
    for (const Integer& x : normal) normalSize += std::fabs(x.convert_to<double>());
    bool on = false;
    if constexpr (std::is_same<W, Integer>::value) {
        // The sums are arbitrary precision already, so no range has to be checked.
        on = OnPlane(s, normal, sorted, indices);
    } else if (normalSize < std::ldexp(1.0, 62) && normalSize * largestCandidate_ < std::ldexp(1.0, 124)) {
        std::vector<W> small;
        for (const Integer& x : normal) small.push_back(static_cast<W>(x.convert_to<long long>()));
        on = OnPlane(s, small, sorted, indices);
    } else {
        // A normal too large for 128 bits: the sums of this facet again in
        // arbitrary precision.
        Sums<Integer, Integer> wide;
        for (const C& x : s.weights) wide.weights.push_back(ToInteger(x));
        for (const C& x : s.points) wide.points.push_back(ToInteger(x));
        // Only the listed candidates are copied, so they are numbered afresh from 0 for this test;
        // the hull below goes on with the original indices.
        std::vector<std::size_t> renumbered;
        for (std::size_t i : indices) {
            for (int k = 0; k < 3; ++k)
                wide.candidates.push_back(ToInteger(s.candidates[i * 3 + static_cast<std::size_t>(k)]));
            renumbered.push_back(renumbered.size());
        }
        on = OnPlane(wide, normal, sorted, renumbered);
    }
    if (!on) {
        // Tells this failure from a polygon with fewer than three corners, which also returns
        // false but leaves offPlane false. `corners` is not touched on this path.
        offPlane = true;
        return false;
    }
    // On the plane, the two coordinates other than the normal's largest one
    // tell points apart and keep their orientation (reversed where that
    // component is negative).
    int across = 0;
    for (int k = 1; k < 3; ++k)
        if (abs(normal[static_cast<std::size_t>(k)]) > abs(normal[static_cast<std::size_t>(across)])) across = k;
    // Taken cyclically, so that (i, j) keeps the orientation seen from the normal's side: (0, 0,
    // 1) gives i = 0, j = 1, while (0, -5, 2) gives i = 2, j = 0 and a reversal at the end.
    const int i = (across + 1) % 3;
    const int j = (across + 2) % 3;
    const C* c = s.candidates.data();
    auto before = [&](std::size_t a, std::size_t b) {
        return c[a * 3 + i] < c[b * 3 + i] || (c[a * 3 + i] == c[b * 3 + i] && c[a * 3 + j] < c[b * 3 + j]);
    };
    std::sort(indices.begin(), indices.end(), before);
    // Different rearrangements can give the same point. One index of each stays, and which one is
    // not fixed, as std::sort is not stable.
    indices.erase(std::unique(indices.begin(), indices.end(),
                              [&](std::size_t a, std::size_t b) { return !before(a, b) && !before(b, a); }),
                  indices.end());
    corners.clear();
    const std::size_t count = indices.size();
    if (count < 3) return false;
    // Andrew's monotone chain with exact turns: only strict left turns stay,
    // so points on an edge are no corners.
    auto left = [&](std::size_t o, std::size_t a, std::size_t b) {
        return Sign(Turn<C, W>(c + o * 3, c + a * 3, c + b * 3, i, j)) > 0;
    };
    std::vector<std::size_t> hull(2 * count);
    std::size_t k = 0;
    for (std::size_t q = 0; q < count; ++q) {
        while (k >= 2 && !left(hull[k - 2], hull[k - 1], indices[q])) --k;
        hull[k++] = indices[q];
    }
    // The way back starts at the last point but one. `lower` keeps it from removing the end of the
    // first chain.
    for (std::size_t q = count - 1, lower = k + 1; q-- > 0;) {
        while (k >= lower && !left(hull[k - 2], hull[k - 1], indices[q])) --k;
        hull[k++] = indices[q];
    }
    // The way back ends on the starting point, so the repeated entry is dropped. Three points on
    // one line leave only their two ends and are rejected next.
    hull.resize(k - 1);
    if (hull.size() < 3) return false;
    if (normal[static_cast<std::size_t>(across)] < 0) std::reverse(hull.begin(), hull.end());
    corners = std::move(hull);
    return true;
}

// `indices` is taken by value because the sorting and merging change it; the caller's list stays
// whole.
bool SpaceCorners::Polygon(const Row& normal, const std::vector<int>& sorted, std::vector<std::size_t> indices,
                           std::vector<std::size_t>& corners, bool& offPlane) const {
    offPlane = false;
    return narrow_ ? PolygonIn(narrowSums_, normal, sorted, indices, corners, offPlane)
                   : PolygonIn(wideSums_, normal, sorted, indices, corners, offPlane);
}

// Multiplies before dividing and rounds once, from the exact quotient, so equal points give equal
// floats whichever number type holds them.
void SpaceCorners::Rounded(std::size_t i, float* x) const {
    for (std::size_t k = 0; k < 3; ++k) {
        if (narrowRounding_) {
            const __int128 numerator = static_cast<__int128>(narrowSums_.candidates[i * 3 + k]) * narrowNumeratorScale_;
            x[k] = RoundedQuotient(numerator, static_cast<__int128>(narrowDenominator_));
        } else {
            const Integer numerator =
                (narrow_ ? Integer(narrowSums_.candidates[i * 3 + k]) : wideSums_.candidates[i * 3 + k]) *
                numeratorScale_;
            x[k] = RoundedQuotient(numerator, denominator_);
        }
    }
}

// Rounds several times, in the scale, the conversion and the product, so unlike Rounded it is
// approximate.
void SpaceCorners::InDouble(std::size_t i, double* x) const {
    const double scale = numeratorScale_.convert_to<double>() / denominator_.convert_to<double>();
    for (std::size_t k = 0; k < 3; ++k) {
        x[k] =
            (narrow_ ? ToDouble(narrowSums_.candidates[i * 3 + k]) : ToDouble(wideSums_.candidates[i * 3 + k])) * scale;
    }
}

// Assigning new vectors gives the memory back, where clear() would keep the capacity. Earlier
// indices no longer hold, but weights, points and base remain, so Add can start a new list.
void SpaceCorners::Release() {
    narrowSums_.candidates = std::vector<long long>();
    wideSums_.candidates = std::vector<Integer>();
}

}  // namespace exact
