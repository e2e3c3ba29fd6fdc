#pragma once
// Data sets of random clouds for the tests' tables of cases.
#include <cstdint>
#include <string>
#include "support/data_file.h"

namespace qtest {

// The points RandomCloud(seed, pointCount, dimension) with the notion and
// alpha given; for "general", the weights RandomIncreasingWeights(weightSeed,
// pointCount).
DataSet RandomDataSet(const std::string& notion, float alpha, int dimension, int pointCount, std::uint32_t seed,
                      std::uint32_t weightSeed);

// The same for a case with the members notion, alpha, dimension, pointCount
// and seed.
template <typename Case>
DataSet RandomDataSet(const Case& c, std::uint32_t weightSeed) {
    return RandomDataSet(c.notion, c.alpha, c.dimension, c.pointCount, c.seed, weightSeed);
}

}  // namespace qtest
