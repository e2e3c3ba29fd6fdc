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
double ToDouble(__int128 x) { return static_cast<double>(x); }
double ToDouble(const Integer& x) { return x.convert_to<double>(); }

long long Sign(__int128 x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
long long Sign(const Int256& x) { return x.sign(); }
long long Sign(const Integer& x) { return x.sign(); }

Integer ToInteger(long long x) { return Integer(x); }
Integer ToInteger(__int128 x) { return Integer(x); }
const Integer& ToInteger(const Integer& x) { return x; }

// A sum in the arithmetic of products.
template <typename W, typename C>
W Widened(const C& x) {
    return W(x);
}

// A value of the products' arithmetic back in the sums' (it fits: the
// bounds of the sums hold for it).
template <typename C, typename W>
C Narrowed(const W& x) {
    return static_cast<C>(x);
}

// (b - a) x (c - a) in the coordinates i and j of three rows.
template <typename C, typename W>
W Turn(const C* a, const C* b, const C* c, int i, int j) {
    return (Widened<W>(b[i]) - Widened<W>(a[i])) * (Widened<W>(c[j]) - Widened<W>(a[j])) -
           (Widened<W>(b[j]) - Widened<W>(a[j])) * (Widened<W>(c[i]) - Widened<W>(a[i]));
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

template <typename F>
decltype(auto) SpaceCorners::WithSums(F&& f) {
    if (width_ == Width::k64) return f(narrowSums_);
    if (width_ == Width::k128) return f(middleSums_);
    return f(wideSums_);
}

template <typename F>
decltype(auto) SpaceCorners::WithSums(F&& f) const {
    if (width_ == Width::k64) return f(narrowSums_);
    if (width_ == Width::k128) return f(middleSums_);
    return f(wideSums_);
}

SpaceCorners::SpaceCorners(const std::vector<Row>& points, int decimalExponent, const std::vector<float>& weights,
                           const std::vector<int>& weightedPositions, Width narrowest)
    : weightedPositions_(weightedPositions) {
    // w = m 2^(e - 24) with a whole m of 24 bits; over the common 2^-shift
    // every weight is whole.
    int shift = 0;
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
        denominator_ += m;
        integerWeights.push_back(std::move(m));
    }
    Integer largestPoint = 0;
    for (const Row& x : points)
        for (const Integer& c : x) largestPoint = std::max(largestPoint, Integer(abs(c)));
    numeratorScale_ = 1;
    for (int k = 0; k < decimalExponent; ++k) numeratorScale_ *= 10;
    for (int k = 0; k < -decimalExponent; ++k) denominator_ *= 10;
    // Every sum of weights times points, and every difference of two, fits
    // in 64 bits; the turns' products of two differences then in 128.
    Integer weightSum = 0;
    for (const Integer& m : integerWeights) weightSum += m;
    const Integer sumBound = weightSum * largestPoint;
    largestCandidate_ = sumBound.convert_to<double>();
    // In 64 bits the turns' products of two differences fit in 128; in 128
    // bits (the sums below 2^120) they fit in 256.
    if (narrowest == Width::k64 && sumBound < (Integer(1) << 61)) {
        width_ = Width::k64;
    } else if (narrowest != Width::kArbitrary && sumBound < (Integer(1) << 120)) {
        width_ = Width::k128;
    } else {
        width_ = Width::kArbitrary;
    }
    const bool narrow = width_ == Width::k64;
    narrowRounding_ = narrow && denominator_ < (Integer(1) << 62) && sumBound * numeratorScale_ < (Integer(1) << 125);
    if (narrowRounding_) {
        narrowDenominator_ = denominator_.convert_to<long long>();
        narrowNumeratorScale_ = numeratorScale_.convert_to<long long>();
    }
    WithSums([&](auto& sums) {
        using C = typename std::decay_t<decltype(sums.weights)>::value_type;
        auto cast = [](const Integer& x) { return Narrowed<C>(x); };
        for (const Integer& m : integerWeights) sums.weights.push_back(cast(m));
        for (const Row& x : points)
            for (const Integer& c : x) sums.points.push_back(cast(c));
        sums.base.assign(3, C(0));
    });
}

// The sums of 128 bits (below 2^120, like every partial sum of weights
// times points) are summed in 128 bits; those of 64 in 128 too.
template <typename C, typename W>
using SumOf = std::conditional_t<std::is_same<C, __int128>::value, __int128, W>;

template <typename C, typename W>
void SpaceCorners::StartIn(Sums<C, W>& s, const std::vector<int>& order) {
    using A = SumOf<C, W>;
    A sum[3] = {0, 0, 0};
    for (std::size_t q = 0; q < weightedPositions_.size(); ++q) {
        const C* x =
            s.points.data() + static_cast<std::size_t>(order[static_cast<std::size_t>(weightedPositions_[q])]) * 3;
        for (int k = 0; k < 3; ++k) sum[k] += Widened<A>(s.weights[q]) * Widened<A>(x[k]);
    }
    for (int k = 0; k < 3; ++k) s.base[static_cast<std::size_t>(k)] = Narrowed<C>(sum[k]);
    s.candidates.clear();
}

template <typename C, typename W>
void SpaceCorners::AddIn(Sums<C, W>& s, const std::vector<int>& order, const std::vector<int>& arranged,
                         const std::vector<int>& groupStarts, const std::vector<int>& groupSizes) {
    using A = SumOf<C, W>;
    A sum[3] = {Widened<A>(s.base[0]), Widened<A>(s.base[1]), Widened<A>(s.base[2])};
    for (std::size_t g = 0; g < groupStarts.size(); ++g) {
        for (int q = groupStarts[g]; q < groupStarts[g] + groupSizes[g]; ++q) {
            if (arranged[static_cast<std::size_t>(q)] == order[static_cast<std::size_t>(q)]) continue;
            // The weight of position q, when it is not zero.
            const auto at = std::lower_bound(weightedPositions_.begin(), weightedPositions_.end(), q);
            if (at == weightedPositions_.end() || *at != q) continue;
            const A w = Widened<A>(s.weights[static_cast<std::size_t>(at - weightedPositions_.begin())]);
            const C* now = s.points.data() + static_cast<std::size_t>(arranged[static_cast<std::size_t>(q)]) * 3;
            const C* was = s.points.data() + static_cast<std::size_t>(order[static_cast<std::size_t>(q)]) * 3;
            for (int k = 0; k < 3; ++k) sum[k] += w * (Widened<A>(now[k]) - Widened<A>(was[k]));
        }
    }
    for (int k = 0; k < 3; ++k) s.candidates.push_back(Narrowed<C>(sum[k]));
}

void SpaceCorners::Start(const std::vector<int>& order) {
    WithSums([&](auto& sums) { StartIn(sums, order); });
}

void SpaceCorners::Add(const std::vector<int>& order, const std::vector<int>& arranged,
                       const std::vector<int>& groupStarts, const std::vector<int>& groupSizes) {
    WithSums([&](auto& sums) { AddIn(sums, order, arranged, groupStarts, groupSizes); });
}

namespace {

// n . x for a normal and a row of three, in the arithmetic N.
template <typename N, typename C>
N LevelOf(const N* normal, const C* x) {
    return normal[0] * Widened<N>(x[0]) + normal[1] * Widened<N>(x[1]) + normal[2] * Widened<N>(x[2]);
}

// Whether `count` rows of three all lie at the level of `reference` on the
// normal.
template <typename N, typename C>
bool AllLevel(const N* normal, const C* reference, const C* rows, std::size_t count) {
    const N level = LevelOf(normal, reference);
    for (std::size_t r = 0; r < count; ++r)
        if (LevelOf(normal, rows + r * 3) != level) return false;
    return true;
}

// On a plane with this normal, the two coordinates other than the normal's
// largest component tell points apart and keep their orientation (reversed
// where that component, `across`, is negative).
void PlaneAxes(const Row& normal, int& across, int& i, int& j) {
    across = 0;
    for (int k = 1; k < 3; ++k)
        if (abs(normal[static_cast<std::size_t>(k)]) > abs(normal[static_cast<std::size_t>(across)])) across = k;
    i = (across + 1) % 3;
    j = (across + 2) % 3;
}

// The corners of the polygon of `count` points of one plane (rows of three,
// told apart by coordinates i and j) by Andrew's monotone chain with exact
// turns: only strict left turns stay, so that points on an edge are no
// corners; counter-clockwise in (i, j), from the least point. True when
// they span a polygon; else `corners` holds the distinct extremes of the
// points, one or two.
template <typename C, typename W>
bool ChainCorners(const C* c, std::size_t count, int i, int j, std::vector<std::size_t>& corners) {
    std::vector<std::size_t> indices(count);
    for (std::size_t q = 0; q < count; ++q) indices[q] = q;
    auto before = [&](std::size_t a, std::size_t b) {
        return c[a * 3 + i] < c[b * 3 + i] || (c[a * 3 + i] == c[b * 3 + i] && c[a * 3 + j] < c[b * 3 + j]);
    };
    std::sort(indices.begin(), indices.end(), before);
    indices.erase(std::unique(indices.begin(), indices.end(),
                              [&](std::size_t a, std::size_t b) { return !before(a, b) && !before(b, a); }),
                  indices.end());
    corners.clear();
    const std::size_t distinct = indices.size();
    auto extremes = [&] {
        corners.push_back(indices.front());
        if (distinct > 1) corners.push_back(indices.back());
        return false;
    };
    if (distinct == 0) return false;
    if (distinct < 3) return extremes();
    auto left = [&](std::size_t o, std::size_t a, std::size_t b) {
        return Sign(Turn<C, W>(c + o * 3, c + a * 3, c + b * 3, i, j)) > 0;
    };
    std::vector<std::size_t> hull(2 * distinct);
    std::size_t k = 0;
    for (std::size_t q = 0; q < distinct; ++q) {
        while (k >= 2 && !left(hull[k - 2], hull[k - 1], indices[q])) --k;
        hull[k++] = indices[q];
    }
    for (std::size_t q = distinct - 1, lower = k + 1; q-- > 0;) {
        while (k >= lower && !left(hull[k - 2], hull[k - 1], indices[q])) --k;
        hull[k++] = indices[q];
    }
    hull.resize(k - 1);
    if (hull.size() < 3) return extremes();
    corners = std::move(hull);
    return true;
}

}  // namespace

namespace {

// The sum of the normal's magnitudes.
double NormalSize(const Row& normal) {
    double size = 0.0;
    for (const Integer& x : normal) size += std::fabs(x.convert_to<double>());
    return size;
}

}  // namespace

bool SpaceCorners::NormalIn(const Row& normal, __int128* n) const {
    const double size = NormalSize(normal);
    if (!(size < std::ldexp(1.0, 62) && size * largestCandidate_ < std::ldexp(1.0, 124))) return false;
    for (int k = 0; k < 3; ++k) n[k] = normal[static_cast<std::size_t>(k)].convert_to<long long>();
    return true;
}

bool SpaceCorners::NormalIn(const Row& normal, Int256* n) const {
    const double size = NormalSize(normal);
    if (!(size < std::ldexp(1.0, 120) && size * largestCandidate_ < std::ldexp(1.0, 250))) return false;
    for (int k = 0; k < 3; ++k) n[k] = Int256(normal[static_cast<std::size_t>(k)]);
    return true;
}

bool SpaceCorners::NormalIn(const Row& normal, Integer* n) const {
    for (int k = 0; k < 3; ++k) n[k] = normal[static_cast<std::size_t>(k)];
    return true;
}

template <typename C, typename W>
bool SpaceCorners::MergeIn(Sums<C, W>& s, std::size_t h, const Row& normal) {
    std::vector<C>& kept = s.kept[h];
    const std::size_t added = s.candidates.size() / 3;
    if (added == 0) return true;
    // Level in 128 bits where the normal keeps every product and sum in
    // range, in arbitrary precision otherwise.
    const C* reference = kept.empty() ? s.candidates.data() : kept.data();
    bool level = false;
    W n[3];
    if (NormalIn(normal, n)) {
        level = AllLevel(n, reference, s.candidates.data(), added);
    } else {
        const Integer wide[3] = {normal[0], normal[1], normal[2]};
        level = AllLevel(wide, reference, s.candidates.data(), added);
    }
    if (!level) {
        s.candidates.clear();
        return false;
    }
    std::vector<C> all;
    all.reserve(kept.size() + s.candidates.size());
    all.insert(all.end(), kept.begin(), kept.end());
    all.insert(all.end(), s.candidates.begin(), s.candidates.end());
    s.candidates.clear();
    int across = 0, i = 0, j = 0;
    PlaneAxes(normal, across, i, j);
    std::vector<std::size_t> corners;
    ChainCorners<C, W>(all.data(), all.size() / 3, i, j, corners);
    std::vector<C> next;
    next.reserve(corners.size() * 3);
    for (std::size_t c : corners) next.insert(next.end(), all.begin() + c * 3, all.begin() + c * 3 + 3);
    kept.swap(next);
    return true;
}

bool SpaceCorners::Merge(std::size_t h, const Row& normal) {
    return WithSums([&](auto& sums) { return MergeIn(sums, h, normal); });
}

template <typename C, typename W>
bool SpaceCorners::PolygonIn(const Sums<C, W>& s, std::size_t h, const Row& normal, const std::vector<int>& sorted,
                             std::vector<std::size_t>& corners, bool& offPlane) const {
    corners.clear();
    const auto found = s.kept.find(h);
    if (found == s.kept.end() || found->second.empty()) return false;
    const std::vector<C>& kept = found->second;
    // The region's support along the normal is at the point of the sorted
    // order; the kept points all lie at one level, which must be its.
    auto on = [&](const auto* n) {
        using N = std::decay_t<decltype(*n)>;
        N support[3] = {N(0), N(0), N(0)};
        for (std::size_t q = 0; q < weightedPositions_.size(); ++q) {
            const C* x =
                s.points.data() + static_cast<std::size_t>(sorted[static_cast<std::size_t>(weightedPositions_[q])]) * 3;
            for (int k = 0; k < 3; ++k) support[k] += Widened<N>(s.weights[q]) * Widened<N>(x[k]);
        }
        const N level = n[0] * support[0] + n[1] * support[1] + n[2] * support[2];
        return AllLevel(n, kept.data(), kept.data(), kept.size() / 3) && LevelOf(n, kept.data()) == level;
    };
    bool onPlane = false;
    W n[3];
    if (NormalIn(normal, n)) {
        onPlane = on(n);
    } else {
        const Integer wide[3] = {normal[0], normal[1], normal[2]};
        onPlane = on(wide);
    }
    if (!onPlane) {
        offPlane = true;
        return false;
    }
    int across = 0, i = 0, j = 0;
    PlaneAxes(normal, across, i, j);
    if (!ChainCorners<C, W>(kept.data(), kept.size() / 3, i, j, corners)) {
        corners.clear();
        return false;
    }
    if (normal[static_cast<std::size_t>(across)] < 0) std::reverse(corners.begin(), corners.end());
    return true;
}

bool SpaceCorners::Polygon(std::size_t h, const Row& normal, const std::vector<int>& sorted,
                           std::vector<std::size_t>& corners, bool& offPlane) const {
    offPlane = false;
    return WithSums([&](const auto& sums) { return PolygonIn(sums, h, normal, sorted, corners, offPlane); });
}

void SpaceCorners::Rounded(std::size_t h, std::size_t i, float* x) const {
    WithSums([&](const auto& sums) {
        const auto* kept = sums.kept.at(h).data() + i * 3;
        for (std::size_t k = 0; k < 3; ++k) {
            if (narrowRounding_) {
                const __int128 numerator = static_cast<__int128>(kept[k]) * narrowNumeratorScale_;
                x[k] = RoundedQuotient(numerator, static_cast<__int128>(narrowDenominator_));
            } else {
                const Integer numerator = ToInteger(kept[k]) * numeratorScale_;
                x[k] = RoundedQuotient(numerator, denominator_);
            }
        }
    });
}

void SpaceCorners::InDouble(std::size_t h, std::size_t i, double* x) const {
    const double scale = numeratorScale_.convert_to<double>() / denominator_.convert_to<double>();
    WithSums([&](const auto& sums) {
        const auto* kept = sums.kept.at(h).data() + i * 3;
        for (std::size_t k = 0; k < 3; ++k) x[k] = ToDouble(kept[k]) * scale;
    });
}

std::uint64_t SpaceCorners::Key(std::size_t h, std::size_t i) const {
    // Each coordinate's sign, its magnitude modulo 2^64 and modulo the prime
    // 2^61 - 1, mixed.
    const Integer prime = (Integer(1) << 61) - 1;
    const Integer low = (Integer(1) << 64) - 1;
    std::uint64_t key = 0x9e3779b97f4a7c15ull;
    const auto mix = [&key](std::uint64_t x) {
        key ^= x + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2);
        key *= 0xff51afd7ed558ccdull;
        key ^= key >> 33;
    };
    WithSums([&](const auto& sums) {
        const auto* kept = sums.kept.at(h).data() + i * 3;
        for (std::size_t k = 0; k < 3; ++k) {
            const Integer x = ToInteger(kept[k]);
            const Integer magnitude = abs(x);
            mix(x < 0 ? 1u : 0u);
            mix(static_cast<std::uint64_t>(magnitude & low));
            mix(static_cast<std::uint64_t>(magnitude % prime));
        }
    });
    return key != 0 ? key : 1;
}

void SpaceCorners::Release(std::size_t h) {
    WithSums([&](auto& sums) { sums.kept.erase(h); });
}

}  // namespace exact
