#pragma once
// The data seen from one query point: every data point minus the point, in
// double (exact where the two floats' exponents are near), divided by a power of two
// near the data's spread (exact too), so that the linear programs and the
// checks work on numbers of order 1 and a tolerance of 1e-9 means 1e-9 of
// the spread.
#include <cstddef>
#include <vector>

namespace quorvel::depth {

// The power of two at or above the data's spread (their largest coordinate
// range), 1 for a single point or equal points.
double SpreadScale(const float* data, int dataCount, int dimension);

struct CentredCloud {
    int count = 0;
    int dimension = 0;
    std::vector<double> z;  // count rows of `dimension`: (data_i - x) / scale, rounded
    const float* data = nullptr;  // what z was made from, for exact checks
    const float* x = nullptr;

    const double* Row(int i) const { return z.data() + static_cast<std::size_t>(i) * dimension; }
};

// Fills `cloud` (reusing its storage) for the query point x.
void CentreOn(const float* data, int dataCount, int dimension, const float* x, double scale, CentredCloud& cloud);

}  // namespace quorvel::depth
