#include "weighted_sum_floor.h"

#include <cstring>

namespace qbench {

namespace {

// Four floats side by side, the width of the vector registers of every
// x86-64 machine (wider types would be split and kept in memory).
typedef float Lanes __attribute__((vector_size(16)));
constexpr std::size_t kWidth = sizeof(Lanes) / sizeof(float);
// Independent accumulators per coordinate, so that the additions overlap.
constexpr std::size_t kAccumulators = 4;

}  // namespace

WeightedSumFloor::WeightedSumFloor(const std::vector<Point>& points, const std::vector<float>& w,
                                   const std::vector<int>& order, int d)
    : dimension(d) {
    std::vector<int> terms;
    for (std::size_t i = 0; i < w.size() && i < order.size(); ++i)
        if (w[i] != 0.0f) terms.push_back(static_cast<int>(i));
    const std::size_t block = kWidth * kAccumulators;
    padded = (terms.size() + block - 1) / block * block;
    weights.assign(padded, 0.0f);
    columns.assign(padded * static_cast<std::size_t>(d), 0.0f);
    for (std::size_t j = 0; j < terms.size(); ++j) {
        const int i = terms[j];
        weights[j] = w[static_cast<std::size_t>(i)];
        const std::vector<float>& p = points[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])].coordinates;
        for (int k = 0; k < d; ++k) columns[static_cast<std::size_t>(k) * padded + j] = p[static_cast<std::size_t>(k)];
    }
}

void WeightedSumFloor::SumInto(float* x) const {
    const float* w = weights.data();
    for (int k = 0; k < dimension; ++k) {
        const float* c = columns.data() + static_cast<std::size_t>(k) * padded;
        Lanes acc[kAccumulators] = {};
        for (std::size_t j = 0; j < padded; j += kWidth * kAccumulators) {
            for (std::size_t a = 0; a < kAccumulators; ++a) {
                Lanes wl;
                Lanes cl;
                std::memcpy(&wl, w + j + a * kWidth, sizeof wl);
                std::memcpy(&cl, c + j + a * kWidth, sizeof cl);
                acc[a] += wl * cl;
            }
        }
        Lanes total = acc[0];
        for (std::size_t a = 1; a < kAccumulators; ++a) total += acc[a];
        float sum = 0.0f;
        for (std::size_t l = 0; l < kWidth; ++l) sum += total[l];
        x[k] = sum;
    }
}

}  // namespace qbench
