#include <cmath>
#include <cstdint>
#include <cstring>
#include "engine/setup/process_ag.h"

#include <algorithm>
#include <utility>
#include "quorvel/timing.h"
#include "engine/numerics/fixed_dimension.h"
#include "engine/setup/weights.h"

namespace {

// The finaliser of splitmix64: every bit of x moves about half the bits.
std::uint64_t MixKey(std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

ProcessAg::ProcessAg(std::string notion, float alpha, int dimension, int pointCount, std::vector<Point> points,
                     std::vector<float> weights, bool useGlobals)
    : centre(dimension),
      notion(std::move(notion)),
      alpha(alpha),
      dimension(dimension),
      pointCount(pointCount),
      direction(dimension),
      weights(static_cast<std::size_t>(pointCount), 0.0f),
      hashTable(pointCount),
      useGlobals(useGlobals) {
    // Mean of the points, in file order.
    for (const Point& p : points) {
        for (int j = 0; j < dimension; ++j) centre.coordinates[j] = centre.coordinates[j] + p.coordinates[j];
    }
    // The divisor is pointCount, not the number of points summed, so the two must agree for this
    // to be the mean.
    for (int j = 0; j < dimension; ++j) centre.coordinates[j] = centre.coordinates[j] / static_cast<float>(pointCount);

    this->points = std::move(points);
    SortPoints();

    if (this->notion == "general") {
        if (weights.size() != this->weights.size()) {
            setupOutcome = QUORVEL_WEIGHT_COUNT;
        } else {
            setupOutcome = WeightsRefusal(weights.data(), weights.size());
        }
        this->weights = std::move(weights);
        // A list of the wrong length is still cut or padded with zeros, since the steps below
        // index pointCount weights.
        this->weights.resize(static_cast<std::size_t>(pointCount), 0.0f);
        // The region depends on the weights only as a multiset: position i
        // takes the i-th smallest.
        if (setupOutcome == QUORVEL_OK) std::sort(this->weights.begin(), this->weights.end());
    } else {
        if (!AlphaInRange(this->notion, alpha)) setupOutcome = QUORVEL_ALPHA_OUT_OF_RANGE;
        WeightsGenerator();
    }
    CleanWeights(this->weights, pointCount);

    // Groups are numbered from the cleaned weights, because cleaning can turn small distinct
    // weights into equal zeros. With pointCount 4, sorted weights 0, 0, 1, 3 become 0, 0, 0.25,
    // 0.75 and get groups 1, 1, 2, 3.
    hashTable.weights = this->weights;
    FillWeightGroups(hashTable.weights, hashTable.weightGroups);
}

void ProcessAg::SortPoints() {
    if (useGlobals) stat_direction = direction;
    // Sorting (projection, index) pairs by projection makes the same
    // comparisons and moves as sorting the points with
    // Permutation::StaticPointOrder, without copying points per comparison.
    struct Keyed {
        float projection;
        int index;
    };
    std::vector<Keyed> keyed(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        keyed[i] = {
            ScalarProductOf(direction.coordinates.data(), direction.dimension, p.coordinates.data(), p.dimension),
            static_cast<int>(i)};
    }
    // Points with equal projections come out in an unspecified order, as std::sort is not stable.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return b.projection > a.projection; });
    std::vector<Point> sorted;
    sorted.reserve(points.size());
    for (const Keyed& k : keyed) sorted.push_back(std::move(points[k.index]));
    points = std::move(sorted);
}

void ProcessAg::RecordWeightedPositions() {
    weightedPositions.clear();
    weightedPoints.clear();
    bool finite = true;
    bool even = true;
    for (const Point& p : points) {
        for (float c : p.coordinates) finite = finite && std::isfinite(c);
        even = even && p.coordinates.size() == static_cast<std::size_t>(dimension);
    }
    for (int i = 0; i < pointCount && i < static_cast<int>(weights.size()); ++i) {
        if (weights[i] != 0.0f || !finite) weightedPositions.push_back(i);
    }
    pointHashes.assign(points.size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::uint64_t hash = 0x243f6a8885a308d3ull;
        for (float c : points[i].coordinates) {
            if (c == 0.0f) c = 0.0f;  // -0 as 0
            std::uint32_t bits = 0;
            std::memcpy(&bits, &c, sizeof bits);
            hash = MixKey(hash ^ bits);
        }
        pointHashes[i] = MixKey(hash);
    }
    positionSalts.assign(points.size(), 0);
    for (std::size_t i = 0; i < points.size() && i < weights.size() && i < hashTable.weightGroups.size(); ++i) {
        if (weights[i] == 0.0f) continue;
        positionSalts[i] =
            MixKey(0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(hashTable.weightGroups[i] + 1)) | 1u;
    }
    if (!even || points.size() != static_cast<std::size_t>(pointCount)) return;
    weightedPoints.reserve(points.size() * static_cast<std::size_t>(dimension));
    for (const Point& p : points)
        weightedPoints.insert(weightedPoints.end(), p.coordinates.begin(), p.coordinates.end());
}

namespace {

// x[j] = p[j] * w + x[j] over the given positions, from x = +0, with the
// coordinates kept in registers for D known at compile time; the same
// operations in the same order as the general loop.
template <int D>
void SumOver(const std::vector<int>& positions, const std::vector<float>& weights, const float* flat,
             const std::vector<int>& order, float* out) {
    float x[D];
    for (int j = 0; j < D; ++j) x[j] = 0.0f;
    for (int i : positions) {
        const float w = weights[i];
        // order[i] is the index of the point at position i: weights 0, 0.5, 0.5 with order 2, 0, 1
        // give half of point 0 plus half of point 1.
        const float* p = flat + static_cast<std::size_t>(order[i]) * D;
#pragma GCC unroll 8
        for (int j = 0; j < D; ++j) x[j] = p[j] * w + x[j];
    }
    for (int j = 0; j < D; ++j) out[j] = x[j];
}

}  // namespace

std::vector<float> ProcessAg::ExtremePointOf(const std::vector<int>& order) const {
    std::vector<float> x;
    ExtremePointInto(order, x);
    return x;
}

void ProcessAg::ExtremePointInto(const std::vector<int>& order, std::vector<float>& x) const {
    x.assign(static_cast<std::size_t>(dimension), 0.0f);
    if (preciseSums && centredCoordinates.size() == points.size() * static_cast<std::size_t>(dimension)) {
        // A sum whose bound settles the floats, else the sequential one.
        if (CheckedSum::Pays(*this)) {
            CheckedSum checked;
            if (checked.Start(*this, order) && checked.Round(*this, x.data())) return;
        }
        double sum[16];
        std::vector<double> wide;
        double* out = sum;
        if (dimension > 16) {
            wide.resize(static_cast<std::size_t>(dimension));
            out = wide.data();
        }
        PreciseExtremePoint(order, out);
        for (int j = 0; j < dimension; ++j) x[j] = static_cast<float>(out[j]);
        return;
    }
    const auto sum = [&](auto fixed) {
        SumOver<decltype(fixed)::value>(weightedPositions, weights, weightedPoints.data(), order, x.data());
    };
    if (!weightedPoints.empty() && WithFixedDimension(dimension, sum)) return;
    for (int i : weightedPositions) {
        const float w = weights[i];
        const float* p = points[order[i]].coordinates.data();
        for (int j = 0; j < dimension; ++j) x[j] = p[j] * w + x[j];
    }
}

std::uint64_t ProcessAg::ArrangementKey(const std::vector<int>& order) const {
    std::uint64_t key = 0;
    for (int i : weightedPositions) key += KeyTerm(order[i], i);
    return key;
}

// Goes through every position and reads `weights` and `points` directly, so it does not depend on
// RecordWeightedPositions.
std::vector<float> ProcessAg::CurrentExtremePoint(const std::vector<int>& order) const {
    std::vector<float> x(static_cast<std::size_t>(dimension), 0.0f);
    for (int i = 0; i < pointCount; ++i) {
        const float w = weights[i];
        const float* p = points[order[i]].coordinates.data();
        for (int j = 0; j < dimension; ++j) x[j] = p[j] * w + x[j];
    }
    return x;
}
