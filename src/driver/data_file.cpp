#include "quorvel/data_file.h"

#include <utility>
#include "driver/input_ag.h"

namespace quorvel {

DataFile ReadDataFile(const std::string& fileName, const std::string& directory) {
    InputAg input;
    input.Receive(fileName.c_str(), directory.c_str());
    DataFile file;
    file.complete = input.readStatus.Complete();
    file.dimension = input.dimension;
    file.pointCount = input.pointCount;
    file.notion = std::move(input.notion);
    file.alpha = input.alpha;
    file.points = std::move(input.points);
    file.weights = std::move(input.weights);
    return file;
}

}  // namespace quorvel
