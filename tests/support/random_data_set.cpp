#include "support/random_data_set.h"

#include "support/point_cloud.h"

namespace qtest {

DataSet RandomDataSet(const std::string& notion, float alpha, int dimension, int pointCount, std::uint32_t seed,
                      std::uint32_t weightSeed) {
    DataSet data;
    data.notion = notion;
    data.alpha = alpha;
    data.dimension = dimension;
    data.points = RandomCloud(seed, pointCount, dimension);
    if (notion == "general") data.weights = RandomIncreasingWeights(weightSeed, pointCount);
    return data;
}

}  // namespace qtest
