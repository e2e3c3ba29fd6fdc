#include "engine/tied/tied_perturbation.h"

#include <cstdint>

namespace {

// SplitMix64: a well-mixed 64-bit value for each index.
std::uint64_t Mixed(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

std::vector<double> PerturbedCoordinates(const std::vector<double>& points, int dimension, double amplitude,
                                         std::uint64_t pattern) {
    std::vector<double> moved(points);
    (void)dimension;
    for (std::size_t i = 0; i < moved.size(); ++i) {
        // 53 random bits as a value in [-1, 1); each pattern draws from a
        // range of indices of its own.
        const double unit = static_cast<double>(Mixed(i + (pattern << 40)) >> 11) * (2.0 / 9007199254740992.0) - 1.0;
        moved[i] += amplitude * unit;
    }
    return moved;
}
